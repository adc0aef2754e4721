#include "app/quit/quit.hh"

#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace app::quit {

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_sync("close_cancelled", [](lib::bridge::Call& call) -> lib::bridge::Outcome {
    if (auto documents = call.shell.states().find<window::documents::Documents>()) {
      std::lock_guard lock(documents->lock);
      documents->quitting = false;
      documents->relaunch = false;
    }
    return lib::bridge::Outcome::none();
  });
}

}  // namespace app::quit
