/*
 * Finds interface texts in a JSON document linked into the program and fills their placeholders.
 * The document is parsed once into one section per language; a dotted key is then walked through
 * the section of the current language and, failing that, the English one. A document that cannot
 * be loaded or parsed ends the process, while a missing text is an ordinary result that falls back
 * to the key. The functions that take sections as an argument do the same work without the
 * compiled-in data.
 */
#include "words/words.hh"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include <gio/gio.h>

#include "words/current.hh"
#include "lib/gobject_ptr.hh"

extern "C" GResource* lumisoria_words_get_resource(void);
extern "C" void lumisoria_words_register_resource(void);

namespace words {

namespace {

constexpr const char* catalogues_path = "/words/catalogues.json";
constexpr const char* codes[] = {"de", "en", "ja"};

// A broken catalogue is a build fault; without texts the program cannot show its interface.
[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "message catalogues: %s\n", message.c_str());
  std::abort();
}

std::string compiled_in() {
  static std::once_flag once;
  std::call_once(once, lumisoria_words_register_resource);
  lib::GBytesPtr data(g_resource_lookup_data(lumisoria_words_get_resource(), catalogues_path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!data) stop(std::string("missing compiled-in file ") + catalogues_path);
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(data.get(), &size));
  // Copied with its explicit size while `data` still holds the bytes; the pointer would not
  // outlive this function.
  return std::string(bytes, size);
}

bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

Locales::Sections parse_sections(const std::string& json_text) {
  const auto document = nlohmann::json::parse(json_text);
  if (!document.is_object()) throw std::runtime_error("the catalogues document is not a record");
  Locales::Sections sections;
  for (const char* code : codes) {
    // An absent code is an error, but a value that is not a record is kept as null. The language
    // then still counts as known, and its lookups find nothing and fall back to English.
    const auto found = document.find(code);
    if (found == document.end()) throw std::runtime_error(std::string("no catalogue ") + code + ".json5");
    sections.emplace(code, found->is_object() ? *found : nlohmann::json(nullptr));
  }
  return sections;
}

const Locales::Sections& Locales::sections() const {
  // A function-local static is initialised once even when several threads arrive together. `stop`
  // does not return, so the lambda needs no value after the catch.
  static const Sections built = [] {
    try {
      return parse_sections(compiled_in());
    } catch (const std::exception& failure) {
      stop(std::string(catalogues_path) + ": " + failure.what());
    }
  }();
  return built;
}

const nlohmann::json* Locales::find(const std::string& code) const {
  const auto& all = sections();
  const auto found = all.find(code);
  return found == all.end() ? nullptr : &found->second;
}

// Follows the key one part at a time: "file.open" enters the member "file", then takes "open" from
// it. A part that is missing, or a text met before the last part, ends the walk with nothing.
std::optional<std::string> word_at(const nlohmann::json& section, const std::string& key) {
  const nlohmann::json* node = &section;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = key.find('.', start);
    const std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!node->is_object()) return std::nullopt;
    const auto member = node->find(part);
    if (member == node->end()) return std::nullopt;
    node = &*member;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (node->is_string()) return node->get<std::string>();
  // A record can carry its own text beside its children: in {"file": {"": "File", "open": "Open"}}
  // the key "file" gives "File" and "file.open" gives "Open".
  if (node->is_object()) {
    const auto own = node->find("");
    if (own != node->end() && own->is_string()) return own->get<std::string>();
  }
  return std::nullopt;
}

std::optional<std::string> word_in(const Locales::Sections& sections, const std::string& language, const std::string& key) {
  const auto section = sections.find(language);
  if (section == sections.end()) return std::nullopt;
  return word_at(section->second, key);
}

std::optional<std::string> word_in(const std::string& language, const std::string& key) {
  return word_in(LOCALES.sections(), language, key);
}

// Copies the text from left to right and appends values straight to the result, which is why
// braces inside a value are not looked at again. "{{{name}}}" with name = "x" becomes "{{x}}".
std::string fill(const std::string& text, const Pairs& pairs) {
  std::string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      result += text[i++];
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && is_word_char(text[end])) ++end;
    if (end == i + 1 || end == text.size() || text[end] != '}') {
      // Not a placeholder: keep the brace and look again from the next character, so that
      // "{{{name}}}" still finds the inner one.
      result += text[i++];
      continue;
    }
    const std::string name = text.substr(i + 1, end - i - 1);
    const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& item) { return item.first == name; });
    // The pairs are searched first, so a caller's own "app" pair takes precedence over the product
    // name.
    if (pair != pairs.end()) {
      result += pair->second;
    } else if (name == "app") {
      result += app_name;
    } else {
      result.append(text, i, end - i + 1);
    }
    i = end + 1;
  }
  return result;
}

std::string say_in(const Locales::Sections& sections, const std::optional<std::string>& current, const std::string& key,
                   const Pairs& pairs) {
  // A broken lock gives no language, so the lookup goes straight to English.
  std::optional<std::string> text;
  // The fallback works per key, so a partly translated catalogue mixes its own texts with English
  // ones.
  if (current) text = word_in(sections, *current, key);
  if (!text) text = word_in(sections, "en", key);
  if (!text) return key;
  return fill(*text, pairs);
}

std::string say_with(const std::string& key, const Pairs& pairs) { return say_in(LOCALES.sections(), CURRENT.read(), key, pairs); }

}  // namespace words
