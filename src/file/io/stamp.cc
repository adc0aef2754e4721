#include "file/io/stamp.hh"

#include <filesystem>
#include <system_error>

namespace file::io {

Stamp stamp_of(const struct stat& status) {
  // FNV-1a over the fields, byte by byte.
  Stamp hash = 0xcbf29ce484222325ull;
  const auto mix = [&hash](std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
      hash ^= (value >> shift) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  };
  mix(status.st_dev);
  mix(status.st_ino);
  mix(static_cast<std::uint64_t>(status.st_size));
  mix(static_cast<std::uint64_t>(status.st_mtim.tv_sec));
  mix(static_cast<std::uint64_t>(status.st_mtim.tv_nsec));
  mix(static_cast<std::uint64_t>(status.st_ctim.tv_sec));
  mix(static_cast<std::uint64_t>(status.st_ctim.tv_nsec));
  return hash & ((Stamp{1} << 53) - 1);
}

std::string target(const std::string& path) {
  std::error_code failure;
  auto canonical = std::filesystem::canonical(path, failure);
  if (failure) return path;
  return canonical.string();
}

bool check(const std::string& path, std::optional<Stamp> expected) {
  if (!expected) return true;
  struct stat status {};
  // A file that cannot be looked at (one that does not exist yet, above all) never conflicts.
  if (::stat(path.c_str(), &status) != 0) return true;
  return stamp_of(status) == *expected;
}

}  // namespace file::io
