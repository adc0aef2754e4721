// The stamp of a file as it is on disk now, for the page to compare with the one it knows.
#pragma once

#include "lib/bridge/command.hh"
#include "lib/types.hh"

namespace file::watch {

/// `file_modified` {path}: the stamp of the file (of a TextBundle folder, its text file's), or null when
/// nothing is there; any other failure is a `FileError`, never taken for an absent file.
lib::bridge::Outcome file_modified(const lib::bridge::Args& args);

}  // namespace file::watch
