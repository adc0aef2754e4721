// Opening paths from the command line, other launches, the menus and the pages.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "lib/types.hh"

namespace file::open {

/// The path to open from a command line: the first argument after the program name that does
/// not begin with "-" and, joined to the working folder, names an existing file or folder.
/// It asks the file system, so it never runs under the registry's lock.
std::optional<std::string> from_arguments(const std::vector<std::string>& arguments, const std::string& folder);

/// Opens a path in the window that shows it, an untouched window or a new one; any thread.
void open_path(lib::Shell& shell, const std::string& path, const std::optional<std::string>& caller);

/// Un-minimises a window and, when it is shown, gives it the focus; any thread.
void bring_to_front(lib::Shell& shell, const std::string& label);

/// What a later launch of the program hands over: a path opens, else the front window comes
/// forward, else an empty window opens. Works off the main thread, as it asks the file system.
void second_launch(lib::Shell& shell, const std::vector<std::string>& arguments, const std::string& folder);

/// Registers `open_paths` and `close_spare`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::open
