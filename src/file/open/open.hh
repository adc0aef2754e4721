// Opening paths from the command line, other launches and the menus.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lib {
class Shell;
}

namespace file::open {

/// The path to open from a command line: the first argument after the program name that does
/// not begin with "-" and, joined to the working folder, names an existing file or folder.
std::optional<std::string> from_arguments(const std::vector<std::string>& arguments, const std::string& folder);

/// Opens a path in the window that shows it, an untouched window or a new one.
void open_path(lib::Shell& shell, const std::string& path, const std::optional<std::string>& caller);

}  // namespace file::open
