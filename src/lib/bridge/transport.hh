// Requests to the program's own scheme under "/__cmd/": commands and shell operations.
#pragma once

#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "lib/bridge/dispatcher.hh"
#include "lib/types.hh"

namespace lib::bridge {

/// The path prefix of command requests.
inline constexpr const char* command_prefix = "/__cmd/";

/// Whether a request with this Origin header may reach the bridge: only the program's own pages
/// (whose same-origin requests carry no Origin, or their own).
bool is_own_origin(const std::optional<std::string>& origin);

/// Answers a request of the program's scheme; replies that may be kept (resources) carry no
/// "no-store" header.
void finish(WebKitURISchemeRequest* request, Reply reply, bool is_stored = false);

/// Serves one command request and answers it exactly once.
void serve(Shell& shell, WebKitURISchemeRequest* request);

}  // namespace lib::bridge
