#include "file/save/stamp.hh"

#include <filesystem>
#include <system_error>

namespace file::save {

Stamp stamp_of(const struct stat& status) {
  if (status.st_mtim.tv_sec < 0) return 0;
  return static_cast<Stamp>(status.st_mtim.tv_sec) * 1000 + static_cast<Stamp>(status.st_mtim.tv_nsec) / 1000000;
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

}  // namespace file::save
