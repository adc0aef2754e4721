/*
 * Turns the templates and folders written in a scene into paths on disk. Placeholders are filled
 * first, then located() roots the result at the home folder, the file system root or the project;
 * output_folder() and whole() both go this way. named() fills one placeholder of a file name, and
 * free_path() picks a picture name by looking at the folder. mark_empty() has to run before
 * whole(), which can itself turn a document into null.
 */
#include "shot/scenarios/paths.hh"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <glib.h>

namespace shot::scenarios::paths {

namespace fs = std::filesystem;

namespace {

std::string text_or(const Json& scene, const char* key, const std::string& fallback) {
  if (scene.is_object() && scene.contains(key) && scene[key].is_string()) return scene[key].get<std::string>();
  return fallback;
}

// The search resumes behind the inserted text, so a value that contains the placeholder is not
// filled again without end. The text searched for must not be empty.
void replace_all(std::string& text, const std::string& what, const std::string& by) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size())) text.replace(at, what.size(), by);
}

// Angle brackets do not count as separators, so dropping one placeholder cannot eat the bracket of
// its neighbour.
bool is_separator(gunichar c) { return !g_unichar_isalpha(c) && !g_unichar_isdigit(c) && c != '<' && c != '>'; }

}  // namespace

std::string named_path(std::string templ, const Json& scene, const std::string& scenario) {
  replace_all(templ, "<scenario>", scenario);
  replace_all(templ, "<group>", text_or(scene, "group", ""));
  replace_all(templ, "<platform>", text_or(scene, "platform", "macos"));
  replace_all(templ, "<locale>", text_or(scene, "locale", ""));
  return templ;
}

std::string named(std::string templ, const std::string& placeholder, const std::string& value, const std::vector<std::string>& omitted) {
  if (!value.empty() && std::find(omitted.begin(), omitted.end(), value) == omitted.end()) {
    replace_all(templ, placeholder, value);
    return templ;
  }
  // With an empty theme, "shot-<theme>-big" becomes "shot-big" and "<theme>-shot" becomes "shot".
  // The separator before the placeholder goes; the one after it goes only when the placeholder
  // opens the name. Each round searches from the start because the erasure shifts the text.
  for (std::size_t at = templ.find(placeholder); at != std::string::npos; at = templ.find(placeholder)) {
    std::size_t from = at, to = at + placeholder.size();
    if (at > 0) {
      // Stepping back by a whole character removes a separator of several bytes, such as a long
      // dash, completely.
      const char* previous = g_utf8_find_prev_char(templ.c_str(), templ.c_str() + at);
      if (previous && is_separator(g_utf8_get_char_validated(previous, static_cast<gssize>(templ.c_str() + at - previous)))) {
        from = static_cast<std::size_t>(previous - templ.c_str());
      }
    } else if (to < templ.size()) {
      const char* next = templ.c_str() + to;
      if (is_separator(g_utf8_get_char_validated(next, static_cast<gssize>(templ.size() - to)))) {
        to = static_cast<std::size_t>(g_utf8_next_char(next) - templ.c_str());
      }
    }
    templ.erase(from, to - from);
  }
  return templ;
}

fs::path located(const std::string& path) {
  if (path.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    return home ? fs::path(home) / path.substr(2) : fs::path(path.substr(2));
  }
  if (path.starts_with("//")) return fs::path("/") / path.substr(2);
  // Leading slashes are stripped because appending an absolute path would discard the project
  // folder: "/docs/a" means docs/a inside the project.
  const auto start = path.find_first_not_of('/');
  return project_folder() / (start == std::string::npos ? std::string() : path.substr(start));
}

fs::path output_folder(const Json& scene, const std::string& scenario) {
  return located(named_path(text_or(scene, "outputFolder", "~/Desktop"), scene, scenario));
}

fs::path free_path(const fs::path& folder, const std::string& stem, const Json& scene) {
  const std::string type = text_or(scene, "type", "");
  const std::string extension = type == "jpeg" ? "jpg" : type == "webp" ? "webp" : "png";
  fs::path candidate = folder / (stem + "." + extension);
  if (scene.is_object() && scene.contains("overwrite") && scene["overwrite"].is_boolean() && scene["overwrite"].get<bool>()) {
    return candidate;
  }
  // Tries "shot.png", then "shot - 2.png", "shot - 3.png" and so on. The link itself is looked at,
  // not its target, so a dangling link counts as taken. Nothing is created here, so the same path
  // comes back until a picture is written.
  for (int number = 2;; ++number) {
    std::error_code failure;
    // A status that cannot be read counts as free.
    if (!fs::exists(fs::symlink_status(candidate, failure)) || failure) return candidate;
    candidate = folder / (stem + " - " + std::to_string(number) + "." + extension);
  }
}

// Only an explicit null counts as empty; a missing document or a path does not. The locale's entry
// decides, and the first known locale's entry stands in when the locale has none. The scene must
// be an object or null, since a key is set on it.
void mark_empty(Json& scene, const std::vector<std::string>& locales, const std::optional<std::string>& locale) {
  bool empty = false;
  const auto found = scene.find("document");
  if (found != scene.end()) {
    const Json& document = *found;
    if (document.is_null()) {
      empty = true;
    } else if (document.is_object()) {
      if (locale && document.contains(*locale)) {
        empty = document[*locale].is_null();
      } else if (!locales.empty() && document.contains(locales.front())) {
        empty = document[locales.front()].is_null();
      }
    }
  }
  scene["isEmpty"] = empty;
}

void whole(Json& scene, const std::vector<std::string>& locales) {
  auto found = scene.find("document");
  if (found == scene.end()) return;
  Json& document = *found;
  if (document.is_object()) {
    const std::string folder = text_or(document, "path", "");
    const Json* entry = nullptr;
    const std::string locale = text_or(scene, "locale", "");
    if (scene.contains("locale") && scene["locale"].is_string() && document.contains(locale)) {
      entry = &document[locale];
    } else if (!locales.empty() && document.contains(locales.front())) {
      entry = &document[locales.front()];
    }
    // With path "docs" and the entry "a.md" this gives "docs/a.md", while an entry such as
    // "~/a.md" ignores the folder. If locales are listed but none fits, or the fitting entry is
    // not text, the document becomes null. Without any locale entries the folder itself is the
    // document.
    if (entry && entry->is_string()) {
      const auto& file = entry->get_ref<const std::string&>();
      document = file.starts_with("~") ? file : text_of(fs::path(folder) / file);
    } else if (std::any_of(locales.begin(), locales.end(), [&](const std::string& code) { return document.contains(code); })) {
      document = nullptr;
    } else {
      document = folder.empty() ? Json(nullptr) : Json(folder);
    }
  }
  // Reached both by a document written as plain text and by one just built above. Here <scenario>
  // stands for the scene's name alone, without its groups.
  if (document.is_string()) {
    const std::string filled = named_path(document.get<std::string>(), scene, text_or(scene, "name", ""));
    document = text_of(located(filled));
  }
}

}  // namespace shot::scenarios::paths
