#include <gtest/gtest.h>

#include "lib/window.hh"
#include "lib/page_path.hh"

namespace {

TEST(FileDrops, TakeTheLocalPathsOfAUriList) {
  EXPECT_EQ(lib::paths_of_uri_list("file:///tmp/a%20b.md\r\n# a comment\r\nhttps://example.org/x\r\nfile:///tmp/%C3%BC.md\r\n"),
            (std::vector<std::string>{"/tmp/a b.md", "/tmp/\u00fc.md"}));
  EXPECT_TRUE(lib::paths_of_uri_list("").empty());
  // A name that is not UTF-8 travels in the page's lossless form, never with a replacement character.
  const auto dropped = lib::paths_of_uri_list("file:///tmp/%FF.md");
  ASSERT_EQ(dropped.size(), 1U);
  EXPECT_EQ(lib::path::from_page(dropped[0]), "/tmp/\xff.md");
}

}  // namespace
