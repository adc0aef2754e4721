// Writing a file whole, so that a failed or interrupted write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

#include "file/io/file_error.hh"

namespace file::io::write {

/// The system calls a write goes through; tests replace them to stand for a full or failing disk.
struct Io {
  /// Creates or opens a file in a folder, as openat(2).
  std::function<int(int folder, const char* name, int flags, mode_t mode)> open_at;
  /// Writes part of a buffer, as write(2).
  std::function<ssize_t(int file, const void* data, std::size_t size)> write;
  /// Flushes a file's or a folder's data and metadata to the disk, as fsync(2).
  std::function<int(int file)> sync;
  /// Reserves the disk space for a file of `length` bytes: 0 or the error number, as posix_fallocate(3).
  std::function<int(int file, off_t length)> reserve;
  /// The folder that keeps the old text while a file is written in place; empty: no writing in place.
  std::string keep_folder;

  /// The real system calls, without a folder for old texts.
  static const Io& system();
};

/// The temporary name beside `path`: ".notes.md.4242.saving" for notes.md in process 4242, the
/// file's name shortened when the whole would be longer than `longest` bytes.
std::string temporary_name(const std::string& path, std::size_t longest = 255);

/// Writes `bytes` to `path` atomically through a temporary file beside it and returns the new
/// stamp. Only where the folder refuses new files but the file may be written is it written in
/// place, its new length reserved first and its old text kept in `io.keep_folder` until the new
/// one is on the disk. Any other failure leaves the file untouched.
FileResult<Stamp> write_atomic(const std::string& path, std::span<const std::uint8_t> bytes, const Io& io = Io::system());

/// A save in place that was cut off (the process killed, the machine down) partway: the file
/// at `path` may hold part of the new text over the old, which the copy at `copy` holds whole.
struct TornSave {
  std::string path;
  std::string copy;
};

/// The saves in place of the keep folder that left their file torn: those whose file holds
/// neither the whole old text nor the whole new one. The records of the others are removed
/// with their copies, quietly, since their file is whole.
std::vector<TornSave> torn_saves(const std::string& keep_folder);

/// Forgets a torn save once the user has been asked: its record goes, and its copy too unless
/// `is_kept`.
void settle_torn_save(const TornSave& save, bool is_kept);

/// Removes the temporary files that saves of processes no longer running left in a folder:
/// regular files named like ours, and only those.
void remove_leftovers(int folder);

}  // namespace file::io::write
