// One lock per file, so that two saves of the same file never run at once.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace file::io {

/// Holds the save lock of the file a path leads to, whatever form the path takes.
/// Hold it from the stamp check to the end of the write.
class SaveLock {
public:
  explicit SaveLock(const std::string& path);

  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  /// The key two paths of the same file share: the canonical path, or for a file that does not
  /// exist yet its folder's canonical path and its name.
  static std::string key_of(const std::string& path);

private:
  std::shared_ptr<std::mutex> mutex_;
  std::lock_guard<std::mutex> lock_;
};

}  // namespace file::io
