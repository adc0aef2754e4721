#include "window/documents/documents.hh"

#include "lib/shell.hh"

namespace window::documents {

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_sync("take_opened_file", [](lib::bridge::Call& call) -> lib::bridge::Outcome {
    auto documents = call.shell.states().find<Documents>();
    if (!documents) return lib::bridge::Outcome::none();
    std::lock_guard lock(documents->lock);
    const auto found = documents->entries.find(call.label);
    if (found == documents->entries.end() || !found->second.waiting) return lib::bridge::Outcome::none();
    std::string path = std::move(*found->second.waiting);
    found->second.waiting.reset();
    return lib::bridge::Json(path);
  });
}

void closing(lib::Shell&, const std::string&) {}

void destroyed(lib::Shell& shell, const std::string& label) {
  auto documents = shell.states().find<Documents>();
  if (!documents) return;
  std::lock_guard lock(documents->lock);
  documents->entries.erase(label);
}

void focused(lib::Shell& shell, const std::string& label) {
  auto documents = shell.states().find<Documents>();
  if (!documents) return;
  std::lock_guard lock(documents->lock);
  if (documents->entries.contains(label)) documents->front = label;
}

}  // namespace window::documents
