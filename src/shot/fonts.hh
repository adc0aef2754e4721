// The interface fonts a screenshot page asks for: the makers keep them beside the scenarios, in
// the scenario folder's fonts/, since the program carries no other platform's fonts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lib/bridge/dispatcher.hh"

namespace shot::fonts {

/// The page path the font files are asked under.
inline constexpr std::string_view page_folder = "/src/config/shot/fonts/";

/// A font file's reply for a page path below `page_folder`, read from `folder`; nothing for any
/// other path, and a 404 reply for a name that is not a plain .ttf file name or is not there.
std::optional<lib::bridge::Reply> serve(const std::string& path, const std::filesystem::path& folder);
/// The same from the scenario folder's fonts/.
std::optional<lib::bridge::Reply> serve(const std::string& path);

}  // namespace shot::fonts
