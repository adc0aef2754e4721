// Pictures from web servers: one address fetched with the process's shared HTTP client, never
// reaching an address inside the machine or the local network.
#pragma once

#include <cstddef>
#include <string>

#include "error.hh"
#include "lib/bridge/command.hh"

namespace file::web {

/// What a fetch may take: its whole time, the body's size and the redirects it follows.
struct Limits {
  long timeout_ms = 20000;
  std::size_t body = 52428800;
  long redirects = 5;
};

/// Whether a numeric address (IPv4 or IPv6 text) is one that downloads must not reach: loopback
/// (unless allowed), link-local, private, shared, multicast, unspecified or reserved.
bool is_refused_address(const std::string& address, bool is_loopback_allowed);

/// Lets downloads reach loopback addresses; for tests only, which serve their pictures there.
void allow_loopback_for_tests(bool is_allowed);

/// The body of a GET request for an http or https address, or a failure: "notWeb", "tooLarge",
/// "notPublic" or the client's own description (time-out, connection, status, …).
error::Result<lib::bridge::Bytes> fetch(const std::string& url, const Limits& limits = {});

/// Registers `fetch_url` as an asynchronous command.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::web
