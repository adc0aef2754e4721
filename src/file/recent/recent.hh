// The recent-files list as the web side last sent it, shared with every window and the menu.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "lib/hook.hh"
#include "lib/types.hh"

namespace file::recent {

/// One recent file.
struct Recent {
  std::string path;
  std::string name;
  bool operator==(const Recent&) const = default;
};

/// The shared list; absent until a window has sent one.
struct Recents {
  std::mutex lock;
  std::optional<std::vector<Recent>> files;
};

/// Announced when the list changes, with the names as shown; the root rebuilds its menu there.
inline lib::Hook<lib::Shell&, const std::vector<std::string>&> changed;

/// Stores the list, announces `changed` sends it to every document window but the caller (all without one).
void set(lib::Shell& shell, std::vector<Recent> files, const std::optional<std::string>& caller);
/// Opens the recent file at an index; nothing when there is none.
void open_nth(lib::Shell& shell, std::size_t index);

/// Registers `set_recent` and `recent_files`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::recent
