// The HTTP client of updates: GET requests over HTTPS with libcurl, the body capped and its
// pieces handed on as they arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error.hh"

namespace update::http {

using Bytes = std::vector<std::uint8_t>;

/// What one request may take.
struct Limits {
  /// The whole request, connecting to the last byte; 0 for none.
  long timeout_ms = 10000;
  /// The body's largest size; a longer body fails the request.
  std::size_t body = std::size_t{1} << 20;
  /// A transfer slower than one byte a second for this long fails; 0 for none.
  long stall_seconds = 0;
};

/// One answer: its status and body.
struct Answer {
  long status = 0;
  Bytes body;
};

/// Called for each piece of the body with its length and the announced total length, if any.
using Piece = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

/// The failure text of a body longer than the limit.
inline constexpr const char* too_large = "the answer is larger than allowed";

/// One client for the life of the process: the user agent, the system's certificates and the
/// environment's proxies; only https addresses are reached.
class Client {
public:
  /// Makes the client; a failure of the HTTP library's set-up is its text.
  static error::Result<std::shared_ptr<Client>> make(std::string user_agent);

  /// Lets one loopback http origin ("http://127.0.0.1:PORT") be reached; for tests only.
  void allow_test_origin(std::string origin) { test_origin_ = std::move(origin); }
  /// Whether an address may be requested: https, or under the test origin.
  bool is_allowed(const std::string& url) const;

  /// A GET request; any answer that arrived whole is returned with its status.
  error::Result<Answer> get(const std::string& url, const Limits& limits, const Piece& piece = {}) const;

private:
  explicit Client(std::string user_agent) : user_agent_(std::move(user_agent)) {}
  std::string user_agent_;
  std::string test_origin_;
};

/// Whether the text is a loopback http origin that tests may serve updates from.
bool is_test_origin(const std::string& origin);

}  // namespace update::http
