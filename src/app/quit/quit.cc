#include "app/quit/quit.hh"

#include "lib/bridge/dispatcher.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace app::quit {

void quit(lib::Shell& shell) {
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    documents.quitting = true;
  }
  close_next(shell);
}

void relaunch(lib::Shell& shell) {
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    documents.relaunch = true;
    documents.quitting = true;
  }
  close_next(shell);
}

void close_next(lib::Shell& shell) {
  std::optional<std::string> target;
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    target = documents.next_to_close();
  }
  // Asked from the main loop: this may run inside the destroy of the window closed before, or
  // inside the reply to a page's command.
  lib::post_to_main_loop([&shell, target] {
    lib::Window* window = target ? shell.window(*target) : nullptr;
    if (window) {
      window->request_close();
      return;
    }
    // The exit handler still runs, so a relaunch happens after this instance is gone.
    g_application_quit(G_APPLICATION(shell.application()));
  });
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  dispatcher.add_sync("quit_app", [](Call& call) -> Outcome {
    quit(call.shell);
    return Outcome::none();
  });
  dispatcher.add_sync("relaunch_app", [](Call& call) -> Outcome {
    relaunch(call.shell);
    return Outcome::none();
  });
}

}  // namespace app::quit
