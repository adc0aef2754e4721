// The release check: whether a newer version exists, asked 10 s after start and then daily
// while automatic checking is on, or whenever a window asks; the newer release found is kept
// for the process and announced to every window as "new-version".
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "error.hh"
#include "lib/bridge/command.hh"
#include "lib/context.hh"
#include "lib/types.hh"
#include "update/http.hh"

namespace app::update {

namespace install {
class Runner;
}

/// One release as the endpoint describes it.
struct Release {
  std::string version;
  std::string released_at;
  bool operator==(const Release&) const = default;
};

/// Reads a release answer: "version" and "releasedAt" required, other keys ignored, no key twice.
std::optional<Release> read_release(const std::string& text);
/// The release as JSON ("version", "releasedAt"), null for none.
lib::bridge::Json to_json(const std::optional<Release>& release);

/// The result of one check.
enum class Found { newer, latest, unreachable };
/// Its JSON text.
const char* name_of(Found found);

/// The release when both versions have numbers and the release's are greater.
std::optional<Release> newer(const Release& release, const std::string& current);

/// The program's own version.
inline constexpr const char* own_version = "1.0.0";

/// The vendor's addresses: the release endpoints' base and the release-notes page.
struct Endpoints {
  std::string base;
  std::string notes;
  /// A loopback origin that tests serve from; empty in every ordinary run.
  std::string test_origin;
  /// The build's addresses; `LUMISORIA_UPDATE_TEST_ORIGIN` (a loopback http origin) replaces the
  /// endpoints' host for tests.
  static Endpoints of_build();
};

/// The release-notes page in a language: /de/releases and /ja/releases, else /releases.
std::string releases_page(const std::string& notes, const std::string& language);

/// The process-wide state of the release check.
class Checker {
public:
  /// The request to the release endpoint.
  using Latest = std::function<error::Result<::update::http::Answer>()>;
  /// Hands a "new-version" payload on; called under the state's lock, so it must only post.
  using Announce = std::function<void(const lib::bridge::Json& told)>;

  Checker(Latest latest, Announce announce, std::string current = own_version);

  /// One release check.
  Found check(bool is_asked);
  /// A copy of the newer release held.
  std::optional<Release> new_version() const;
  /// Records the user's setting; the check it calls for, as its `isAsked`, or nothing.
  std::optional<bool> set_update_check(bool is_on);
  /// Whether automatic checking is on.
  bool is_automatic() const { return automatic_.load() == 2; }
  /// Notes that the update thread made its first wait.
  void mark_started() { started_.store(true); }

private:
  Latest latest_;
  Announce announce_;
  std::string current_;
  std::atomic<std::uint8_t> automatic_{0};
  std::atomic<bool> started_{false};
  mutable std::mutex lock_;
  std::optional<Release> newer_;
};

/// The update thread's schedule: 10 s, then a check each day while automatic checking is on
/// (an hour after an unreachable one). `sleep` answers false to end it, which only tests do.
void schedule(Checker& checker, const std::function<bool(std::chrono::seconds)>& sleep, const std::function<Found()>& run_check);

/// The update service of the shell.
struct Service {
  Endpoints endpoints;
  std::shared_ptr<Checker> checker;
  std::shared_ptr<install::Runner> installer;
};

/// The shell's updater component: the manifest's public key and signature rule.
struct Updater {
  std::string public_key;
  bool require_signed_version = true;
  /// The settings the manifest gives.
  static Updater of(const lib::Manifest& manifest);
};

/// Registers the update service and starts the update thread, which never holds up quitting.
void init(lib::Shell& shell);

/// Registers the update commands.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace app::update
