#include "lib/bridge/transport.hh"

#include <libsoup/soup.h>

#include "lib/bridge/dispatcher.hh"
#include "lib/gobject_ptr.hh"
#include "lib/resources.hh"
#include "lib/shell.hh"

namespace lib::bridge {

namespace {

// A read error fails the request: a truncated body must never be taken for the whole one.
error::Result<Bytes> read_body(GInputStream* stream) {
  Bytes body;
  if (!stream) return body;
  // Read straight into the body: a large scratch buffer of its own, freed on a worker thread, stays
  // resident in that thread's malloc arena for the life of the process.
  constexpr std::size_t step = 64 * 1024;
  while (true) {
    const std::size_t have = body.size();
    body.resize(have + step);
    GErrorPtr failure;
    const gssize read = g_input_stream_read(stream, body.data() + have, step, nullptr, failure.out());
    if (read < 0) return error::Error(std::string("the request body could not be read: ") + failure.message());
    body.resize(have + static_cast<std::size_t>(read));
    if (read == 0) return body;
  }
}

std::map<std::string, std::string> read_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  if (!soup) return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, soup);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    std::string key(name);
    for (auto& c : key) c = static_cast<char>(g_ascii_tolower(c));
    headers[key] = value;
  }
  return headers;
}

}  // namespace

void refuse(WebKitURISchemeRequest* request, int status, const std::string& why) {
  finish(request, Reply{status, "application/json", [&] {
                          const std::string text = Json(why).dump(-1, ' ', false, Json::error_handler_t::replace);
                          return Bytes(text.begin(), text.end());
                        }()});
}

std::optional<std::string> load_arguments(Request& call, GInputStream* stream, bool is_json) {
  auto body = read_body(stream);
  if (!body) return "The request " + call.name + " failed: " + body.error().message;
  if (!is_json) {
    call.body = std::move(body.value());
    return std::nullopt;
  }
  if (body.value().empty()) {
    call.args = Json::object();
    return std::nullopt;
  }
  call.args = Json::parse(body.value().begin(), body.value().end(), nullptr, false);
  if (call.args.is_discarded()) return "The arguments of " + call.name + " are not valid JSON.";
  if (!call.args.is_object()) return "The arguments of " + call.name + " are not a JSON record.";
  return std::nullopt;
}

void finish(WebKitURISchemeRequest* request, Reply reply, bool is_stored) {
  auto* copy = new Bytes(std::move(reply.body));
  const GBytesPtr data(g_bytes_new_with_free_func(
      copy->data(), copy->size(), [](gpointer held) { delete static_cast<Bytes*>(held); }, copy));
  const auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(data.get()));
  const auto owned = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(data.get()))));
  WebKitURISchemeResponse* response = owned.get();
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(reply.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, reply.mime.c_str());
  // Headers given replace the content type, so it is given again.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!is_stored) soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Type", reply.mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", content_policy);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

bool is_own_origin(const std::optional<std::string>& origin) { return !origin || *origin == Shell::origin; }

void serve(Shell& shell, WebKitURISchemeRequest* request) {
  auto headers = read_headers(request);
  const auto origin = headers.contains("origin") ? std::optional<std::string>(headers["origin"]) : std::nullopt;
  Window* window = shell.window_of(webkit_uri_scheme_request_get_web_view(request));
  // Only the program's own top frames may run commands: a frame of another origin runs nothing,
  // and a frame of the page's own origin lacks the key its top frame's fetch adds.
  const auto key = headers.find(frame_key_header);
  if (!window || !is_own_origin(origin) || key == headers.end() || key->second != window->frame_key()) {
    refuse(request, 403, "This page may not call the program.");
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") {
    refuse(request, 405, "Commands are sent with POST.");
    return;
  }
  headers.erase(frame_key_header);
  const std::string path = webkit_uri_scheme_request_get_path(request);
  Request call;
  call.name = decode_path(std::string_view(path).substr(std::string_view(command_prefix).size()));
  call.label = window->label();
  const auto type = headers.find("content-type");
  const bool is_json = type == headers.end() || type->second.starts_with("application/json") || type->second.starts_with("text/plain");
  call.headers = std::move(headers);
  // Read where the command runs, so a large body never holds up the main loop.
  auto body = std::make_shared<GObjectPtr<GInputStream>>(GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request)));
  call.load = [body, is_json](Request& each) { return load_arguments(each, body->get(), is_json); };

  // Held until answered, and let go at once after.
  auto held = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(GObjectPtr<WebKitURISchemeRequest>::ref(request));
  auto respond = [held](Reply reply) {
    finish(held->get(), std::move(reply));
    held->reset();
  };
  shell.dispatcher().dispatch(shell, std::move(call), respond);
}

}  // namespace lib::bridge
