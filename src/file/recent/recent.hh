// The recent-files list as the web side last sent it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace file::recent {

/// One recent file.
struct Recent {
  std::string path;
  std::string name;
};

/// The shared list; absent until a window has sent one.
struct Recents {
  std::mutex lock;
  std::optional<std::vector<Recent>> files;
};

}  // namespace file::recent
