// Writing a file whole, so that a failed or interrupted write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <sys/types.h>

#include "file/save/file_error.hh"

namespace file::save::write {

/// The system calls a write goes through; tests replace them to stand for a full or failing disk.
struct Io {
  /// Creates a file in a folder, as openat(2).
  std::function<int(int folder, const char* name, int flags, mode_t mode)> open_at;
  /// Writes part of a buffer, as write(2).
  std::function<ssize_t(int file, const void* data, std::size_t size)> write;
  /// Flushes a file's data and metadata to the disk, as fsync(2).
  std::function<int(int file)> sync;

  /// The real system calls.
  static const Io& system();
};

/// The temporary name beside `path`: ".notes.md.4242.saving" for notes.md in process 4242.
std::string temporary_name(const std::string& path);

/// Writes `bytes` to `path` atomically through a temporary file beside it and returns the new
/// stamp; writes in place only when no temporary file can be created there.
FileResult<Stamp> write_atomic(const std::string& path, std::span<const std::uint8_t> bytes,
                               const Io& io = Io::system());

/// Opens `path` truncated (created with 0666 less the umask), writes and flushes `bytes` and
/// sets `permissions` if given; 0 or the error number of the first failing step.
int write_synced(const std::string& path, std::span<const std::uint8_t> bytes, std::optional<mode_t> permissions,
                 const Io& io = Io::system());

}  // namespace file::save::write
