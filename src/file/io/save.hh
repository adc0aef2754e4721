// The commands that read and write the user's document files for the page.
#pragma once

#include "file/io/write.hh"
#include "lib/bridge/command.hh"
#include "lib/types.hh"

namespace file::io {

/// `read_file` {path}: the decoded text, its stamp, its modification time in milliseconds and its
/// encoding as `Opened`.
lib::bridge::Outcome read_file(const lib::bridge::Args& args);

/// `write_file` {path, text, expected, encoding}: encodes and writes the text, returning the new stamp.
lib::bridge::Outcome write_file(const lib::bridge::Args& args, const write::Io& io = write::Io::system());

/// `read_bytes` {path}: the file's bytes followed by its stamp as 8 little-endian bytes.
lib::bridge::Outcome read_bytes(const lib::bridge::Args& args);

/// `write_bytes`: writes the raw body to the percent-encoded `path` header, returning the new stamp.
lib::bridge::Outcome write_bytes(const lib::bridge::Args& args, const write::Io& io = write::Io::system());

/// The system calls of a write, keeping an old text written over in place in the program's data folder.
write::Io io_of(const lib::Shell& shell);

/// Registers the four file commands and `free_name` as asynchronous commands; writes keep an old
/// text they must write over in place in the program's data folder.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::io
