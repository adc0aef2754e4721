// Modification stamps, the path a write goes to, and the check that guards each write.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

#include "file/io/file_error.hh"

namespace file::io {

/// The stamp of a file's metadata: a hash of which file it is (device, inode) and of its state
/// (size, modification and change times to the nanosecond), so that a file swapped for another or
/// changed behind a restored modification time no longer matches. 53 bits, exact in JavaScript.
Stamp stamp_of(const struct stat& status);

/// The path to write: the canonical form of `path`, or `path` itself when that cannot be made.
std::string target(const std::string& path);

/// Whether a write may go ahead: no `expected` stamp, an unreadable file, or an equal stamp.
bool check(const std::string& path, std::optional<Stamp> expected);

}  // namespace file::io
