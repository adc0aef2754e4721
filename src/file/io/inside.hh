// Whether a path stays inside a folder once every link on its way is followed.
#pragma once

#include <filesystem>
#include <string>

namespace file::io {

/// Whether `path` is `folder` or lies below it, comparing whole components; both as given.
bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder);

/// Whether the file at `path` would be written inside the `assets` folder it is named under:
/// true for a path under no folder named "assets", else only when the canonical form of its
/// folder lies in the canonical `assets` folder (a linked folder inside may lead elsewhere).
bool stays_in_assets(const std::string& path);

}  // namespace file::io
