/*
 * Keeps one shared list of recent files and spreads each new version of it. `set_recent` checks
 * the page's JSON and calls set, which stores the list, announces the names and then sends the
 * list to the other document windows; open_nth opens an entry by its position. The list is read
 * and replaced under the lock of Recents, which is released before a hook, an event or an opening
 * runs.
 */
#include "file/recent/recent.hh"

#include "file/open/open.hh"
#include "lib/page_path.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/bridge/events.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace file::recent {

namespace {

using lib::bridge::Json;

Json json_of(const std::vector<Recent>& files) {
  Json list = Json::array();
  for (const auto& file : files) list.push_back({{"path", file.path}, {"name", file.name}});
  return list;
}

std::vector<Recent> files_of(const lib::bridge::Args& args) {
  const Json list = args.any("files");
  const auto refuse = [] {
    throw lib::bridge::ArgumentFailure{"invalid args `files` for command `set_recent`: expected a list of {path, name}"};
  };
  // refuse throws, so the code after it can rely on the shape. One bad entry refuses the whole
  // list, and the stored one stays as it was.
  if (!list.is_array()) refuse();
  std::vector<Recent> files;
  for (const auto& entry : list) {
    // The order matters: the object and its keys are checked before entry[...] reads them.
    if (!entry.is_object() || !entry.contains("path") || !entry.contains("name") || !entry["path"].is_string() ||
        !entry["name"].is_string()) {
      refuse();
    }
    files.push_back({entry["path"].get<std::string>(), entry["name"].get<std::string>()});
  }
  return files;
}

}  // namespace

void set(lib::Shell& shell, std::vector<Recent> files, const std::optional<std::string>& caller) {
  // Built before `files` is moved away; the names and the events below use this copy and so need
  // no lock.
  const Json payload = json_of(files);
  {
    auto recents = shell.states().find<Recents>();
    std::lock_guard lock(recents->lock);
    recents->files = std::move(files);
  }
  std::vector<std::string> names;
  for (const auto& file : payload) names.push_back(file["name"].get<std::string>());
  changed(shell, names);
  for (const auto& label : window::documents::others(shell, caller)) lib::bridge::emit_to(shell, label, "recent", payload);
}

void open_nth(lib::Shell& shell, std::size_t index) {
  std::optional<std::string> path;
  {
    auto recents = shell.states().find<Recents>();
    std::lock_guard lock(recents->lock);
    // The list may have changed since the caller took its index, so the bounds are checked under
    // the lock and the path is copied out. No list, or an index past its end, opens nothing.
    if (recents->files && index < recents->files->size()) path = (*recents->files)[index].path;
  }
  if (path) file::open::open_path(shell, lib::path::from_page(*path), std::nullopt);
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  dispatcher.add_sync("set_recent", [](Call& call) -> Outcome {
    set(call.shell, files_of(call.args), call.label);
    return Outcome::none();
  });
  dispatcher.add_sync("recent_files", [](Call& call) -> Outcome {
    auto recents = call.shell.states().find<Recents>();
    std::lock_guard lock(recents->lock);
    // Null tells a page that no list has been sent yet, unlike an empty array, which is a list
    // without files.
    return recents->files ? json_of(*recents->files) : Json(nullptr);
  });
}

}  // namespace file::recent
