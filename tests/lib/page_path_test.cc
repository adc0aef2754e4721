/*
 * Checks how native file names, which may hold any bytes, travel to the page as valid text and
 * back. A byte that is not part of valid UTF-8 becomes the character U+10FF00 plus its value, and
 * from_page reverses that. For file commands, of_page also refuses paths that are not absolute and
 * plain, while display gives text meant only for reading.
 */
#include "lib/page_path.hh"

#include <gtest/gtest.h>

namespace {

using lib::path::from_page;
using lib::path::of_page;
using lib::path::to_page;

// The mapping must stay one to one. A name that already holds an escape character, such as
// U+10FFE9, therefore has its four bytes escaped singly; passed through unchanged, it would come
// back as the lone byte 0xE9.
TEST(PagePath, CarriesEveryNameLosslessly) {
  const std::pair<std::string, std::string> cases[] = {
      {"/docs/caf\u00e9.md", "/docs/caf\u00e9.md"},    // valid UTF-8 stays as it is
      {"/docs/caf\xe9.md", "/docs/caf\U0010FFE9.md"},  // a Latin-1 byte
      {"/docs/\xff\xfe", "/docs/\U0010FFFF\U0010FFFE"},
      {"/docs/\xed\xa0\x80", "/docs/\U0010FFED\U0010FFA0\U0010FF80"},                // an encoded surrogate
      {"/docs/\xf4\x8f\xbf\xa9", "/docs/\U0010FFF4\U0010FF8F\U0010FFBF\U0010FFA9"},  // a real escape character
      {"/docs/caf\uFFFD.md", "/docs/caf\uFFFD.md"},                                  // never the same text as the Latin-1 name
  };
  for (const auto& [native, text] : cases) {
    EXPECT_EQ(to_page(native), text) << native;
    EXPECT_EQ(from_page(text), native) << native;
  }
  EXPECT_NE(to_page("/docs/caf\xe9.md"), to_page("/docs/caf\uFFFD.md"));
}

TEST(PagePath, ShowsANameAsGLibDisplaysIt) {
  EXPECT_EQ(lib::path::display("caf\u00e9.md \u2014 Lumisoria"), "caf\u00e9.md \u2014 Lumisoria");
  EXPECT_EQ(lib::path::display(to_page("caf\xe9.md")), "caf\uFFFD.md");
  EXPECT_EQ(lib::path::display(to_page("\xff\xfe \xf4\x8f\xbf\xa9")), "\uFFFD\uFFFD \xf4\x8f\xbf\xa9");  // a real escape character stays
}

TEST(PagePath, FileCommandsTakeOnlyAbsolutePlainPaths) {
  EXPECT_EQ(of_page("/docs/a.md").value(), "/docs/a.md");
  EXPECT_EQ(of_page("/").value(), "/");
  // A trailing slash does not count as an empty part, and names that merely begin with dots are
  // allowed.
  EXPECT_EQ(of_page("/docs/").value(), "/docs/");
  EXPECT_EQ(of_page("/docs/..a/.b").value(), "/docs/..a/.b");
  EXPECT_EQ(of_page("/docs/caf\U0010FFE9.md").value(), "/docs/caf\xe9.md");
  // The NUL row gives explicit lengths because construction from a plain literal would stop at the
  // NUL.
  const std::pair<std::string, std::string> refused[] = {
      {"a.md", "The path “a.md” is not absolute."},
      {"", "The path “” is not absolute."},
      {"~/a.md", "The path “~/a.md” is not absolute."},
      {"/docs/../etc/passwd", "The path “/docs/../etc/passwd” is not in its plain form (it has an empty, “.” or “..” part)."},
      {"/docs/./a.md", "The path “/docs/./a.md” is not in its plain form (it has an empty, “.” or “..” part)."},
      {"/docs//a.md", "The path “/docs//a.md” is not in its plain form (it has an empty, “.” or “..” part)."},
      {"/docs/..", "The path “/docs/..” is not in its plain form (it has an empty, “.” or “..” part)."},
      {std::string("/docs/a\0b", 9), std::string("The path “/docs/a\0b” holds a NUL character.", 47)},
  };
  for (const auto& [text, message] : refused) {
    const auto path = of_page(text);
    ASSERT_FALSE(path) << text;
    EXPECT_EQ(path.error().message, message);
  }
}

}  // namespace
