/*
 * Checks text lookup by dotted key and the filling of placeholders. The first tests pass a small
 * parsed fixture to the lookup functions directly, so they do not depend on the current language.
 * The catalogue tests use the compiled-in texts through the process-wide language, which they set
 * first and put back to English afterwards.
 */
#include "words/words.hh"

#include <gtest/gtest.h>

#include "words/current.hh"

namespace {

using words::fill;
using words::Pairs;
using words::say_in;
using words::say_with;

// English has every key; German lacks `status`; Japanese has no `ui` section at all.
const char* const fixture = R"({
  "de": {"menu": {"file": "&Datei"}, "outline": {"": "Gliederung"}, "bare": {"only": "nur"}},
  "en": {"menu": {"file": "&File"}, "status": "Saved in {app}", "outline": {"": "Outline"},
         "bare": {"only": "only"}},
  "ja": null
})";

class WordsLookup : public ::testing::Test {
protected:
  words::Locales::Sections sections = words::parse_sections(fixture);
};

// Each dot goes one record deeper, and a key that ends on a record takes the entry with the empty
// name. If the current language gives no text, English is tried, and after that the key itself is
// returned unfilled.
TEST_F(WordsLookup, FallsBackToEnglishThenToTheKey) {
  struct Case {
    std::optional<std::string> current;
    const char* key;
    const char* expected;
  } cases[] = {
      {"de", "menu.file", "&Datei"},
      {"de", "status", "Saved in Lumisoria"},      // missing in German
      {"ja", "menu.file", "&File"},                // a catalogue without `ui`
      {std::nullopt, "menu.file", "&File"},        // the lock could not be read
      {"fr", "menu.file", "&File"},                // unknown language
      {"de", "outline", "Gliederung"},             // a record's own name
      {"de", "bare", "bare"},                      // a record without one: English has none either
      {"de", "menu.file.more", "menu.file.more"},  // below a text
      {"de", "menu", "menu"},
      {"de", "nothing.{app}", "nothing.{app}"},  // an unknown key is not filled
      {"de", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(say_in(sections, c.current, c.key, {}), c.expected) << c.key << " in " << c.current.value_or("none");
  }
}

// This lookup stays within the one language given: status exists in English, yet asking for it in
// German gives nothing.
TEST_F(WordsLookup, WordInGivesNothingForUnknownLanguagesAndKeys) {
  EXPECT_EQ(words::word_in(sections, "en", "outline"), "Outline");
  EXPECT_EQ(words::word_in(sections, "xx", "outline"), std::nullopt);
  EXPECT_EQ(words::word_in(sections, "de", "status"), std::nullopt);
  EXPECT_EQ(words::word_in(sections, "ja", "outline"), std::nullopt);
}

// The text is read once from left to right and inserted values are not looked at again, so {a}
// replaced by {b} stays {b}. The first of two pairs with one name wins, and a given app pair beats
// the built-in product name. With nested braces only the innermost pair is a placeholder, and
// unknown or malformed ones stay as written.
TEST(Fill, FillsEachPlaceholderOnceAndNeverRescansValues) {
  struct Case {
    const char* text;
    Pairs pairs;
    const char* expected;
  } cases[] = {
      {"{family} in {app}", {{"family", "{app} Sans"}}, "{app} Sans in Lumisoria"},
      {"{a} then {b}", {{"a", "{b}"}, {"b", "two"}}, "{b} then two"},
      {"{b} then {a}", {{"a", "{b}"}, {"b", "two"}}, "two then {b}"},
      {"{x}{x}", {{"x", "1"}, {"x", "2"}}, "11"},
      {"{{{name}}}", {{"name", "title"}}, "{{title}}"},
      {"{{name}}", {}, "{{name}}"},
      {"{missing} stays", {{"other", "v"}}, "{missing} stays"},
      {"{} { app} {app", {}, "{} { app} {app"},
      {"«{app}»", {}, "«Lumisoria»"},
      {"{app}", {{"app", "Other"}}, "Other"},
  };
  for (const auto& c : cases) EXPECT_EQ(fill(c.text, c.pairs), c.expected) << c.text;
}

// The compiled-in catalogues.
class Catalogues : public ::testing::Test {
protected:
  // The language outlives a test, so it is reset here to keep one test's choice from reaching the
  // next.
  void TearDown() override { ASSERT_TRUE(words::set_language("en").ok()); }
};

TEST_F(Catalogues, KeepsTheUiSectionOfEachLanguage) {
  const auto& sections = words::LOCALES.sections();
  ASSERT_EQ(sections.size(), 3u);
  for (const char* code : {"de", "en", "ja"}) {
    // Must be a fatal check, because the next line dereferences what find returns for this code.
    ASSERT_TRUE(words::LOCALES.knows(code)) << code;
    EXPECT_TRUE(words::LOCALES.find(code)->contains("menu")) << code;
  }
  EXPECT_FALSE(words::LOCALES.knows("fr"));
}

TEST_F(Catalogues, LabelsClearRecentInEachLanguage) {
  struct Case {
    const char* code;
    const char* label;
  } cases[] = {{"en", "Clear Menu"}, {"de", "Einträge löschen"}, {"ja", "メニューを消去"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(words::set_language(c.code).ok());
    EXPECT_EQ(say_with("menu.clearRecent"), c.label) << c.code;
  }
}

TEST_F(Catalogues, FillsTheProductNameAndThePairs) {
  ASSERT_TRUE(words::set_language("en").ok());
  EXPECT_EQ(say_with("menu.about"), "&About Lumisoria");
  EXPECT_EQ(say_with("outline"), "Outline");
  // A family name that looks like placeholders is shown as it is.
  EXPECT_EQ(say_with("messages.problems.fontPdf", {{"family", "{app} {problem}"}, {"problem", "no outlines"}}),
            "The font “{app} {problem}” cannot be put in a PDF: no outlines");
  ASSERT_TRUE(words::set_language("ja").ok());
  EXPECT_EQ(say_with("menu.about"), "Lumisoriaについて");
}

// A pair is passed along to show that an unknown key comes back unchanged even when there are
// values to fill in.
TEST_F(Catalogues, GivesAnUnknownKeyBack) { EXPECT_EQ(say_with("menu.noSuchItem", {{"app", "x"}}), "menu.noSuchItem"); }

}  // namespace
