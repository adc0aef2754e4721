/*
 * Gives savers within this process one mutex per file, found in a table by resolved path. The
 * constructor resolves the path, fetches the mutex and blocks until it holds it. `mutex_` must
 * stay declared before `lock_`: it is then set first and destroyed last, so the mutex outlives the
 * guard that unlocks it.
 */
#include "file/io/save_lock.hh"

#include <filesystem>
#include <map>
#include <system_error>

namespace file::io {

namespace {

// Locks live only while someone holds or waits for them; the table forgets the rest.
std::shared_ptr<std::mutex> mutex_for(const std::string& key) {
  static std::mutex table_lock;
  static std::map<std::string, std::weak_ptr<std::mutex>> table;
  std::lock_guard guard(table_lock);
  std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
  // A new key gets an empty weak pointer, whose `lock()` gives null just below.
  auto& slot = table[key];
  auto mutex = slot.lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    slot = mutex;
  }
  return mutex;
}

}  // namespace

std::string SaveLock::key_of(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code failure;
  auto canonical = fs::canonical(path, failure);
  if (!failure) return canonical.string();
  // For a new file "/a/link/x.txt" where "/a/link" leads to "/b", the key is "/b/x.txt".
  const fs::path given(path);
  auto folder = fs::canonical(given.has_parent_path() ? given.parent_path() : fs::path("."), failure);
  if (!failure) return (folder / given.filename()).string();
  auto absolute = fs::absolute(given, failure);
  return failure ? path : absolute.lexically_normal().string();
}

SaveLock::SaveLock(const std::string& path) : mutex_(mutex_for(key_of(path))), lock_(*mutex_) {}

}  // namespace file::io
