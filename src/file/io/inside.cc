#include "file/io/inside.hh"

#include <system_error>

namespace file::io {

namespace fs = std::filesystem;

bool lies_in(const fs::path& path, const fs::path& folder) {
  auto at = path.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++at) {
    // A trailing "/" of the folder leaves an empty last component that matches anything.
    if (part->empty() && std::next(part) == folder.end()) return true;
    if (at == path.end() || *at != *part) return false;
  }
  return true;
}

bool stays_in_assets(const std::string& path) {
  const fs::path lexical(path);
  fs::path assets;
  fs::path walked;
  for (const auto& part : lexical.parent_path()) {
    walked /= part;
    if (part == "assets") assets = walked;
  }
  if (assets.empty()) return true;
  std::error_code failure;
  const fs::path root = fs::canonical(assets, failure);
  // No folder yet: nothing can lead out of it, and the write fails on its own.
  if (failure) return true;
  // The file itself when it exists (it may be a link), else the deepest existing folder on
  // its way, decides where the bytes land.
  fs::path folder = lexical;
  fs::path resolved = fs::canonical(folder, failure);
  while (failure && folder != assets && folder.has_relative_path()) {
    folder = folder.parent_path();
    resolved = fs::canonical(folder, failure);
  }
  if (failure) return true;
  return lies_in(resolved, root);
}

}  // namespace file::io
