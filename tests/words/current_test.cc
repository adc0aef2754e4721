/*
 * Checks how the interface language is chosen, kept and changed. Preferred tags are reduced to one
 * supported code, a holder keeps that code behind a lock, and the free functions work on one
 * language shared by the whole process. Storing reports whether the code really changed, and a
 * failed update leaves the holder unreadable.
 */
#include "words/current.hh"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using words::Current;
using words::first_language;

// Tags are tried in order, ignoring case and taking either separator. For fr-FR then de_AT, French
// matches nothing and de_AT is cut to de. English is the answer when no tag matches.
TEST(FirstLanguage, MatchesTheWholeTagThenItsLanguagePart) {
  struct Case {
    std::vector<std::string> tags;
    const char* expected;
  } cases[] = {
      {{"fr-FR", "de_AT"}, "de"},
      {{"pt-BR"}, "en"},
      {{"JA"}, "ja"},
      {{}, "en"},
      {{"ja-JP", "de"}, "ja"},
      {{"de-CH-1996"}, "de"},
      {{"En_gb"}, "en"},
      {{"deu", "german", "jap"}, "en"},  // no partial matches
      {{"", "-de", "x_ja"}, "en"},
      {{"fr", "ja_JP", "de-DE"}, "ja"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& tag : c.tags) shown += tag + ",";
    EXPECT_EQ(first_language(c.tags), c.expected) << shown;
  }
}

TEST(Current, StartsFromThePreferredTagsAskedOnce) {
  int asked = 0;
  Current current([&] {
    ++asked;
    return std::vector<std::string>{"fr-FR", "de_AT"};
  });
  EXPECT_EQ(current.read(), "de");
  EXPECT_EQ(current.read(), "de");
  EXPECT_EQ(asked, 1);
}

TEST(Current, ReportsAChangeOnlyWhenTheCodeDiffers) {
  // No preferred tags means the holder starts at en, so the first store of ja counts as a change.
  Current current([] { return std::vector<std::string>{}; });
  auto first = current.store("ja");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first.value());
  auto again = current.store("ja");
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again.value());
  EXPECT_EQ(current.read(), "ja");
}

TEST(Current, AChangeThatThrowsBreaksTheLock) {
  Current current([] { return std::vector<std::string>{"de"}; });
  // The code is already overwritten when the exception leaves, so the later read must give nothing
  // rather than the text half.
  EXPECT_THROW(current.update([](std::string& code) {
    code = "half";
    throw std::runtime_error("failed inside");
  }),
               std::runtime_error);
  EXPECT_TRUE(current.is_poisoned());
  EXPECT_EQ(current.read(), std::nullopt);
  const auto stored = current.store("en");
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().message, "poisoned lock: another task failed inside");
}

TEST(SetLanguage, TakesUnknownCodesAsEnglish) {
  ASSERT_TRUE(words::set_language("de").ok());
  EXPECT_EQ(words::language(), "de");
  // The unknown fr is stored as en, a change from de. The empty code also becomes en, which is
  // already current, so it reports no change.
  const auto french = words::set_language("fr");
  ASSERT_TRUE(french.ok());
  EXPECT_TRUE(french.value());
  EXPECT_EQ(words::language(), "en");
  const auto empty = words::set_language("");
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty.value());
  EXPECT_EQ(words::language(), "en");
}

}  // namespace
