// Folders, documents and picture names of screenshot scenes, from their templates.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shot/scenarios/scenarios.hh"

namespace shot::scenarios::paths {

/// Fills <scenario>, <group>, <platform> and <locale> of a folder or document template.
std::string named_path(std::string templ, const Json& scene, const std::string& scenario);
/// Fills one placeholder of a file name; an empty or omitted value takes one neighbouring
/// separator with it.
std::string named(std::string templ, const std::string& placeholder, const std::string& value, const std::vector<std::string>& omitted);
/// "~/" is the home folder, "//" the root; anything else lies below the project folder.
std::filesystem::path located(const std::string& path);
/// The folder a scene's pictures go to.
std::filesystem::path output_folder(const Json& scene, const std::string& scenario);
/// The picture path that replaces nothing, unless the scene overwrites.
std::filesystem::path free_path(const std::filesystem::path& folder, const std::string& stem, const Json& scene);
/// Sets `isEmpty`: whether the scene shows an empty document in the locale.
void mark_empty(Json& scene, const std::vector<std::string>& locales, const std::optional<std::string>& locale);
/// Resolves `document` to one absolute file, or null.
void whole(Json& scene, const std::vector<std::string>& locales);

}  // namespace shot::scenarios::paths
