#include "window/documents/documents.hh"

#include "lib/shell.hh"

namespace window::documents {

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
