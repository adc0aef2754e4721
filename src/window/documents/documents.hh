// The registry of document windows.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lib {
class Shell;
namespace bridge {
class Dispatcher;
}
}  // namespace lib

namespace window::documents {

/// What the registry knows of one document window.
struct Entry {
  std::optional<std::string> path;
  bool untouched = true;
  std::optional<std::string> waiting;  ///< a path its page has not taken yet
};

/// The registry, one per process, guarded by its lock (never held across a wait for the main thread).
struct Documents {
  std::mutex lock;
  std::string front = "main";
  std::map<std::string, Entry> entries{{"main", Entry{}}};
  int next_number = 1;
  bool quitting = false;
  bool relaunch = false;
};

/// Registers `take_opened_file`: the path waiting for the calling window, taken once.
void register_commands(lib::bridge::Dispatcher& dispatcher);

/// A window asked to close.
void closing(lib::Shell& shell, const std::string& label);
/// A window was destroyed.
void destroyed(lib::Shell& shell, const std::string& label);
/// A window gained the focus.
void focused(lib::Shell& shell, const std::string& label);

}  // namespace window::documents
