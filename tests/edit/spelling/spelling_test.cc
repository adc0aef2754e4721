/*
 * Checks how locale names become the languages to spell in. One test feeds languages_of hand-made
 * lists; the other sets LANGUAGE for the process and reads the result through user_languages.
 */
#include "edit/spelling/spelling.hh"

#include <cstdlib>

#include <glib.h>
#include <gtest/gtest.h>

namespace {

using Names = std::vector<const char*>;

std::vector<std::string> of(Names names) {
  // The callee gets no length, so a null pointer ends the list; names is a copy that outlives the
  // call.
  names.push_back(nullptr);
  return edit::spelling::languages_of(names.data());
}

TEST(SpellingLanguages, KeepGlibsOrderWithoutEncodingsModifiersOrTheCLocale) {
  EXPECT_EQ(of({"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}), (std::vector<std::string>{"de_DE", "de"}));
  EXPECT_EQ(of({"fr_FR.UTF-8@euro", "fr_FR@euro", "fr_FR", "fr", "en_GB", "en", "POSIX", "C"}),
            (std::vector<std::string>{"fr_FR", "fr", "en_GB", "en"}));
  EXPECT_TRUE(of({"C"}).empty());
  EXPECT_TRUE(of({}).empty());
  EXPECT_TRUE(edit::spelling::languages_of(nullptr).empty());
}

TEST(SpellingLanguages, FollowTheLocaleGlibReads) {
  // GLib caches its answer per value of the variables, so each case sees its own.
  const char* saved = g_getenv("LANGUAGE");
  // Copied at once, since g_setenv may overwrite the string g_getenv returned.
  const std::string kept = saved ? saved : "";
  g_setenv("LANGUAGE", "fr_FR.UTF-8:en", TRUE);
  EXPECT_EQ(edit::spelling::user_languages(), (std::vector<std::string>{"fr_FR", "fr", "en"}));
  if (saved) g_setenv("LANGUAGE", kept.c_str(), TRUE);
  else g_unsetenv("LANGUAGE");
}

}  // namespace
