/*
 * Hands https addresses to the desktop's URL opener. The `open_website` command passes its
 * argument to `help::open_website`, which asks `is_website` and only then calls `open`. `open`
 * itself checks nothing, so a new caller has to check first. A refused address is dropped silently
 * and the command still answers with no value.
 */
#include "app/browser/browser.hh"

#include <glib.h>

#include "lib/bridge/dispatcher.hh"

namespace app::browser {

void open(const std::string& address) {
  // An argument vector, never a shell: the address may hold ";", "$(...)" and quotes.
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  GError* error = nullptr;
  // A failed start, such as no `xdg-open` on the PATH, just frees the error. GLib reaps the child
  // itself here, as G_SPAWN_DO_NOT_REAP_CHILD is not given.
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) g_clear_error(&error);
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_sync("open_website", [](lib::bridge::Call& call) -> lib::bridge::Outcome {
    help::open_website(call.args.required<std::string>("address"));
    return lib::bridge::Outcome::none();
  });
}

}  // namespace app::browser

namespace help {

namespace {

bool is_white_space(gunichar c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

bool is_website(const std::string& address) {
  if (!address.starts_with("https://")) return false;
  const char* end = address.data() + address.size();
  for (const char* at = address.data(); at < end;) {
    const gunichar c = g_utf8_get_char_validated(at, end - at);
    // GLib's two failure values, invalid and cut-off UTF-8; g_utf8_next_char may step only over a
    // valid character.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
    if (is_white_space(c)) return false;
    at = g_utf8_next_char(at);
  }
  return true;
}

void open_website(const std::string& address) {
  if (is_website(address)) app::browser::open(address);
}

}  // namespace help
