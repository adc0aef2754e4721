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

/// The request header that carries the window's frame key (lower case).
inline constexpr const char* frame_key_header = "x-lumisoria-frame";

/// The content security policy of every page of the program: scripts only from its own files
/// (and its WebAssembly), so markup from a document can never run, wherever it ends up. The page
/// may read its own blob: addresses, which is how the editor reads an SVG picture's drawing.
inline constexpr const char* content_policy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data: blob:; media-src 'self' data: blob:; connect-src 'self' blob:; "
    "frame-src blob:; child-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'";

/// Whether a request with this Origin header may reach the bridge: only the program's own pages
/// (whose same-origin requests carry no Origin, or their own).
bool is_own_origin(const std::optional<std::string>& origin);

/// Reads a request's body from the stream into its arguments (JSON requests, which must hold a
/// record) or its raw body; the failure text when the body cannot be read or parsed.
std::optional<std::string> load_arguments(Request& call, GInputStream* stream, bool is_json);

/// Answers a request of the program's scheme; replies that may be kept (resources) carry no
/// "no-store" header.
void finish(WebKitURISchemeRequest* request, Reply reply, bool is_stored = false);

/// Answers a request with a status and a reason as a JSON string.
void refuse(WebKitURISchemeRequest* request, int status, const std::string& why);

/// Serves one command request and answers it exactly once.
void serve(Shell& shell, WebKitURISchemeRequest* request);

}  // namespace lib::bridge
