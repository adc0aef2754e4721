// The stamp of a file as it is on disk now, for the page to compare with the one it knows.
#pragma once

#include "lib/bridge/command.hh"
#include "lib/types.hh"

namespace file::watch {

/// `file_modified` {path}: the stamp of the file (of a folder, the folder's own), or null when
/// nothing is there; any other failure is a `FileError`, never taken for an absent file.
lib::bridge::Outcome file_modified(const lib::bridge::Args& args);

/// Registers `file_modified` as an asynchronous command.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::watch
