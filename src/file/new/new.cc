#include "file/new/new.hh"

#include <string>

#include "lib/shell.hh"

namespace file::new_window {

void prepare(lib::Window& window) {
  // The label, not the window, is remembered: the window may be gone in 3 s.
  auto* label = new std::string(window.label());
  g_timeout_add_full(G_PRIORITY_DEFAULT, show_fail_safe_ms, [](gpointer data) -> gboolean {
    const auto* wanted = static_cast<std::string*>(data);
    if (lib::Window* found = lib::Shell::instance().window(*wanted); found && !found->is_visible()) found->show();
    return G_SOURCE_REMOVE;
  }, label, [](gpointer data) { delete static_cast<std::string*>(data); });
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_sync("show_window", [](lib::bridge::Call& call) -> lib::bridge::Outcome {
    if (lib::Window* window = call.shell.window(call.label)) window->show();
    return lib::bridge::Outcome::none();
  });
}

}  // namespace file::new_window
