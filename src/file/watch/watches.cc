#include "file/watch/watches.hh"

#include "file/watch/modified.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/bridge/events.hh"
#include "lib/runtime.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace file::watch {

namespace {

Watches* watches_of(lib::Shell& shell) { return shell.states().find<Watches>().get(); }

Send sender(lib::Shell& shell, const std::string& label) {
  return
      [&shell, label](const std::string& event, const lib::bridge::Json& payload) { lib::bridge::emit_to(shell, label, event, payload); };
}

// The watches of a window the registry still holds; null once it is gone, so that a request
// arriving after its window closed makes none. Called under the watches' lock, which `forget`
// takes only after the registry has let the window go.
Watches::Owned* owned_while_open(lib::Shell& shell, Watches& watches, const std::string& label) {
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    if (!documents.windows.contains(label)) return nullptr;
  }
  return &watches.windows[label];
}

}  // namespace

void follow(lib::Shell& shell, const std::string& label, const std::optional<std::string>& path) {
  Watches* watches = watches_of(shell);
  if (!watches) return;
  std::uint64_t asked = 0;
  {
    std::lock_guard lock(watches->lock);
    auto* owned = owned_while_open(shell, *watches, label);
    if (!owned || owned->path == path) return;
    owned->path = path;
    asked = ++owned->asked;
  }
  // Resolving the path and listing a bundle touch the file system: never on the main thread.
  lib::Runtime::instance().spawn([&shell, watches, label, path, asked] {
    std::unique_ptr<Watch> made = path ? watch(*path, sender(shell, label)) : nullptr;
    std::lock_guard lock(watches->lock);
    const auto found = watches->windows.find(label);
    if (found == watches->windows.end() || found->second.asked != asked) return;
    std::swap(found->second.document, made);
  });
}

void forget(lib::Shell& shell, const std::string& label) {
  Watches* watches = watches_of(shell);
  if (!watches) return;
  Watches::Owned gone;
  {
    std::lock_guard lock(watches->lock);
    const auto found = watches->windows.find(label);
    if (found == watches->windows.end()) return;
    gone = std::move(found->second);
    watches->windows.erase(found);
  }
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  dispatcher.add_async("file_modified", [](Call& call) { return file_modified(call.args); });
  dispatcher.add_async("watch_images", [](Call& call) -> Outcome {
    const auto paths = call.args.required<std::vector<std::string>>("paths");
    Watches* watches = watches_of(call.shell);
    if (!watches) return Outcome::none();
    std::uint64_t asked = 0;
    {
      std::lock_guard lock(watches->lock);
      auto* owned = owned_while_open(call.shell, *watches, call.label);
      if (!owned) return Outcome::none();
      asked = ++owned->images_asked;
    }
    std::unique_ptr<Watch> made = paths.empty() ? nullptr : watch_images(paths, sender(call.shell, call.label));
    std::lock_guard lock(watches->lock);
    const auto found = watches->windows.find(call.label);
    if (found != watches->windows.end() && found->second.images_asked == asked) std::swap(found->second.images, made);
    return Outcome::none();
  });
}

}  // namespace file::watch
