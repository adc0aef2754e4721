/*
 * Delivers events to pages by running a short script in the web view of one window or of each
 * window the shell lists. The script is built at once on the calling thread, and windows are
 * looked up on the main loop.
 */
#include "lib/bridge/events.hh"

#include <functional>

#include "lib/main_loop.hh"
#include "lib/shell.hh"

namespace lib::bridge {

std::string event_script(const std::string& name, const Json& payload) {
  // ASCII-only JSON is also a valid script literal: U+2028 and U+2029 come out escaped.
  const auto literal = [](const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); };
  // The guard before the call lets a page that has not defined the handler ignore the event.
  return "window.__lumisoriaEvent && window.__lumisoriaEvent(" + literal(Json(name)) + ", " + literal(payload) + ");";
}

namespace {

void deliver(Shell& shell, const std::string& label, const std::string& script) {
  Window* window = shell.window(label);
  // Found by label at delivery, since the window may have closed after the event was sent.
  if (!window || !window->web_view()) return;
  webkit_web_view_evaluate_javascript(window->web_view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace

void emit_to(Shell& shell, const std::string& label, const std::string& name, const Json& payload) {
  on_main_loop([&shell, label, script = event_script(name, payload)] { deliver(shell, label, script); });
}

void emit_all(Shell& shell, const std::string& name, const Json& payload) {
  on_main_loop([&shell, script = event_script(name, payload)] {
    for (const auto& label : shell.labels()) deliver(shell, label, script);
  });
}

}  // namespace lib::bridge
