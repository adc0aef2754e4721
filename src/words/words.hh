// The native message catalogues: lookup of interface texts and filling of their placeholders.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace words {

/// Placeholder names and their values, in the caller's order.
using Pairs = std::vector<std::pair<std::string, std::string>>;

/// The `ui` sections of the compiled-in catalogues by language code; null for a catalogue without one.
class Locales {
public:
  using Sections = std::map<std::string, nlohmann::json>;

  /// The `ui` section of a language, or nothing when the language is unknown.
  const nlohmann::json* find(const std::string& code) const;
  /// Whether a catalogue exists for the language.
  bool knows(const std::string& code) const { return find(code) != nullptr; }
  /// Every section, parsed once on first use.
  const Sections& sections() const;
};

/// The catalogues of this program.
inline constexpr Locales LOCALES{};

/// The product name, the value of `{app}`.
inline constexpr const char* app_name = "Lumisoria";

/// Reads the compiled-in catalogues document ({code: ui section or null}).
Locales::Sections parse_sections(const std::string& json_text);

/// The text under a dotted key of a `ui` section; a record gives its "" member when that is a text.
std::optional<std::string> word_at(const nlohmann::json& section, const std::string& key);

/// The text of a dotted `ui` key in a language, or nothing.
std::optional<std::string> word_in(const std::string& language, const std::string& key);
/// `word_in` over given sections.
std::optional<std::string> word_in(const Locales::Sections& sections, const std::string& language, const std::string& key);

/// Fills `{name}` placeholders in one pass: values from the pairs (the first pair of a name wins),
/// `{app}` with the product name; unknown names stay as written and values are never rescanned.
std::string fill(const std::string& text, const Pairs& pairs);

/// The text of a dotted `ui` key in the current language, else in English, filled with the pairs;
/// the key itself, unfilled, when no catalogue has it.
std::string say_with(const std::string& key, const Pairs& pairs = {});
/// `say_with` over given sections and a current language (nothing when it cannot be read).
std::string say_in(const Locales::Sections& sections, const std::optional<std::string>& current, const std::string& key,
                   const Pairs& pairs);

}  // namespace words
