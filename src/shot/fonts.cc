/*
 * Answers page requests for font files under one path prefix. A path elsewhere yields nothing, so
 * the caller can try other handlers, while a bad name or an unreadable file yields a 404 reply.
 */
#include "shot/fonts.hh"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "shot/scenarios/scenarios.hh"

namespace shot::fonts {

namespace {

// Only a bare file name, so that a request can never reach outside the font folder.
bool is_font_name(const std::string& name) {
  // ".ttf" alone is too short and a leading dot is refused; "sub/a.ttf" gets past this line but
  // fails below, because a slash is not among the accepted characters.
  if (name.size() <= 4 || !name.ends_with(".ttf") || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

lib::bridge::Reply missing() {
  const std::string text = "no such font";
  return {404, "text/plain; charset=utf-8", lib::bridge::Bytes(text.begin(), text.end())};
}

}  // namespace

std::optional<lib::bridge::Reply> serve(const std::string& path, const std::filesystem::path& folder) {
  if (!path.starts_with(page_folder)) return std::nullopt;
  const std::string name = path.substr(page_folder.size());
  if (!is_font_name(name)) return missing();
  std::ifstream file(folder / name, std::ios::binary);
  if (!file) return missing();
  lib::bridge::Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return missing();
  return lib::bridge::Reply{200, "font/ttf", std::move(bytes)};
}

std::optional<lib::bridge::Reply> serve(const std::string& path) { return serve(path, scenarios::scenario_folder() / "fonts"); }

}  // namespace shot::fonts
