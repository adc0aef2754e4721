// Opening paths from the command line, other launches, the menus and the pages.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "error.hh"
#include "lib/types.hh"

namespace file::open {

/// Whether a path names a regular file or a folder, the only things that open (links followed).
bool is_openable(const std::string& path);

/// The path to open from a command line (native bytes, as given): the first argument after the
/// program name that does not begin with "-" and, joined to the working folder, names a regular
/// file or a folder; failing that, the first such argument that does not, so that the window it
/// opens in tells the user why. It asks the file system, so it never runs under the registry's lock.
std::optional<std::string> from_arguments(const std::vector<std::string>& arguments, const std::string& folder);

/// The native paths of the paths a page asked to open, or why one of them cannot be: each must be
/// absolute and plain, and one that exists must be a regular file or a folder.
error::Result<std::vector<std::string>> native_paths(const std::vector<std::string>& texts);

/// Opens a native path in the window that shows it, an untouched window or a new one; the page
/// receives the path in its lossless text form (`lib::path::to_page`). Any thread.
void open_path(lib::Shell& shell, const std::string& path, const std::optional<std::string>& caller);

/// Un-minimises a window and, when it is shown, gives it the focus; any thread.
void bring_to_front(lib::Shell& shell, const std::string& label);

/// What a later launch of the program hands over: a path opens, else the front window comes
/// forward, else an empty window opens. Works off the main thread, as it asks the file system.
void second_launch(lib::Shell& shell, const std::vector<std::string>& arguments, const std::string& folder);

/// Registers `open_paths` and `close_spare`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::open
