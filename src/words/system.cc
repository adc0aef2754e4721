/*
 * Turns the locale variables of the environment into an ordered list of language tags. Each name
 * is cut to its tag and appended unless it is empty, a neutral locale or already listed, so the
 * earliest mention keeps its rank.
 */
#include "words/system.hh"

#include <algorithm>
#include <cstdlib>

namespace words {

namespace {

// "de_AT.UTF-8@euro" names the language "de-AT"; codeset and modifier do not.
std::string tag_of(const std::string& name) {
  std::string tag = name.substr(0, name.find_first_of(".@"));
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

void add(std::vector<std::string>& tags, const std::string& name) {
  const std::string tag = tag_of(name);
  if (tag.empty() || tag == "C" || tag == "POSIX") return;
  if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
}

}  // namespace

std::vector<std::string> locale_tags(const Variable& variable) {
  std::vector<std::string> tags;
  if (const char* list = variable("LANGUAGE")) {
    const std::string text(list);
    std::size_t start = 0;
    // With "de:en" the last round sets `start` to 6, past the size 5, and ends the loop; an empty
    // list runs once and adds nothing.
    while (start <= text.size()) {
      const std::size_t colon = std::min(text.find(':', start), text.size());
      add(tags, text.substr(start, colon - start));
      start = colon + 1;
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = variable(name);
    // An empty value counts as unset. The first non-empty one ends the search even when `add`
    // drops it, so LC_ALL=C hides LANG.
    if (value && *value) {
      add(tags, value);
      break;
    }
  }
  return tags;
}

std::vector<std::string> system_locales() {
  return locale_tags([](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace words
