// The program's own per-user folders.
#pragma once

#include <optional>
#include <string>

namespace lib {

/// The per-user application configuration folder (it may not exist yet); none when the user's
/// configuration folder is unknown.
std::optional<std::string> config_folder(const std::string& identifier);

/// Reads a small file whole; none when it cannot be read.
std::optional<std::string> read_small_file(const std::string& path);
/// Makes the folder with its parents and writes the file; whether it was written.
bool write_small_file(const std::string& folder, const std::string& name, const std::string& text);

}  // namespace lib
