/*
 * Checks that a URI list yields the paths of its local files, percent-decoded, dropping comments
 * and web links and replacing invalid UTF-8 with U+FFFD.
 */
#include <gtest/gtest.h>

#include "lib/window.hh"

namespace {

TEST(FileDrops, TakeTheLocalPathsOfAUriList) {
  EXPECT_EQ(lib::paths_of_uri_list("file:///tmp/a%20b.md\r\n# a comment\r\nhttps://example.org/x\r\nfile:///tmp/%C3%BC.md\r\n"),
            (std::vector<std::string>{"/tmp/a b.md", "/tmp/\u00fc.md"}));
  EXPECT_TRUE(lib::paths_of_uri_list("").empty());
  EXPECT_EQ(lib::paths_of_uri_list("file:///tmp/%FF.md"), (std::vector<std::string>{"/tmp/\ufffd.md"}));
}

}  // namespace
