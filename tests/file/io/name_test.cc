/*
 * Checks how a free file name is picked: a number at the end of the stem is split off, and if the
 * name is taken a higher number that is not in use is put there. Each test works in its own
 * scratch folder and compares the command's reply as text. Names that would lead out of the folder
 * are refused.
 */
#include "file/io/name.hh"

#include <gtest/gtest.h>

#include "file/io/scratch.hh"

namespace {

using lib::bridge::Args;
using lib::bridge::Json;
using namespace file::io::testing;

// Gives the chosen stem without its extension, or "failure " and the error as JSON, so one
// comparison covers both.
std::string free_name(const std::string& directory, const std::string& stem, const std::string& extension) {
  const auto outcome =
      file::io::name::free_name(Args("free_name", Json{{"directory", directory}, {"stem", stem}, {"extension", extension}}, {}, {}));
  return outcome.is_failure() ? "failure " + outcome.failure().value.dump() : outcome.json().get<std::string>();
}

TEST(FreeName, NumbersTheStemPastTheFilesThere) {
  Scratch folder;
  for (const char* name : {"Untitled.md", "Untitled 2.md", "Report 1.md", "Memo 007.md", "Plan.txt", "Bare.", "Big 4294967296.md",
                           "Top 4294967295.md", " 5.md", "caf\xe9.md", "caf\xe9 2.md"}) {
    put(folder / name, "");
  }
  const std::string dir = folder.root().string();
  // "Memo 007" splits into "Memo" and 7, so the next name is "Memo 8", without the zeros.
  // 4294967295 is the largest 32-bit value and still counts up to 4294967296. The byte 0xE9,
  // invalid as UTF-8 on its own, is carried as U+10FFE9 and has to match the files on disk.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"Fresh", "md", "Fresh"},
      {"Untitled", "md", "Untitled 3"},    // 2 is taken too
      {"Untitled 2", "md", "Untitled 3"},  // not "Untitled 2 2"
      {"Report 1", "md", "Report 1 2"},    // 1 is below 2
      {"Memo 007", "md", "Memo 8"},
      {"Plan", "md", "Plan"},                        // only files of the format count
      {"Bare", "", "Bare 2"},                        // the dot stays for an empty extension
      {"Big 4294967296", "md", "Big 4294967296 2"},  // past 32 bits the number is part of the stem
      {"Top 4294967295", "md", "Top 4294967296"},
      {" 5", "md", " 5 2"},                        // a leading space splits nothing off
      {"caf\U0010FFE9", "md", "caf\U0010FFE9 3"},  // names that are not UTF-8 as the page carries them
  };
  for (const auto& [stem, extension, expected] : cases) EXPECT_EQ(free_name(dir, stem, extension), expected) << stem;
  EXPECT_EQ(free_name(dir + "/", "Untitled", "md"), "Untitled 3") << "a folder as the page gives it, ending in /";
}

TEST(FreeName, RefusesNamesThatLeaveTheFolder) {
  Scratch folder;
  const std::string dir = folder.root().string();
  EXPECT_EQ(free_name(dir, "../x", "md"), R"J(failure {"kind":"io","message":"A name for the file cannot hold “/”."})J");
  EXPECT_EQ(free_name(dir, "x", "md/y"), R"J(failure {"kind":"io","message":"A name for the file cannot hold “/”."})J");
  EXPECT_EQ(free_name(dir, "", "md"), R"J(failure {"kind":"io","message":"No name for the file."})J");
  EXPECT_EQ(free_name("docs", "x", "md"), R"J(failure {"kind":"io","message":"The path “docs” is not absolute."})J");
}

}  // namespace
