// Periodic copies of a document, each in a folder named after it beside it.
#pragma once

#include <string>

#include "file/io/file_error.hh"
#include "lib/bridge/command.hh"
#include "lib/types.hh"

namespace file::copies {

/// The folder that holds the copies of the document at `path`: the folder named by its stem
/// beside it, or the stem followed by " copies" when that name is the document itself or
/// another file.
io::FileResult<std::string> copy_folder_of(const std::string& path);

/// Copies a folder with everything in it, modes kept. Linked folders are not entered, and a
/// link is copied (as the file it leads to) only when it leads to a file inside `from`; at most
/// `file::bundle::deepest` levels. The first failure ends the copy, what was copied stays.
io::FileResult<error::Done> copy_folder(const std::string& from, const std::string& to);

/// Copies the document (a file, or a TextBundle folder as a whole) into its copy folder
/// under `name` and its extension, numbered "name 2", "name 3" … when taken; the copy's path.
io::FileResult<std::string> keep_copy(const std::string& path, const std::string& name);

/// Registers `keep_copy` {path, name} as an asynchronous command.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::copies
