/*
 * Checks how a program's argument list becomes the one path to open, and how paths sent by a page
 * are turned back into native ones or refused. The fixture builds a folder of real files, links
 * and a fifo for each test and removes it afterwards. from() puts a program name in front of the
 * given arguments and resolves them against that folder. Results are compared as strings, so the
 * tests also fix the exact spelling of a path.
 */
#include "file/open/open.hh"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "lib/page_path.hh"

namespace {

namespace fs = std::filesystem;

class FromArguments : public ::testing::Test {
protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("from-arguments-" + std::to_string(::getpid()));
    fs::create_directories(folder / "notes");
    std::ofstream(folder / "a.md") << "# A\n";
    std::ofstream(folder / "b.md") << "# B\n";
    // The byte \xe9 is not valid UTF-8 here. The next file has U+FFFD in that place, so a lossy
    // conversion would reach an existing but wrong file instead of failing.
    std::ofstream(folder / "caf\xe9.md") << "Latin-1 name\n";
    std::ofstream(folder / "caf\uFFFD.md") << "another file\n";
    fs::create_symlink(folder / "a.md", folder / "link.md");
    // The target is not created, so the link exists while following it fails.
    fs::create_symlink(folder / "missing.md", folder / "dangling.md");
    ::mkfifo((folder / "fifo").c_str(), 0600);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::optional<std::string> from(const std::vector<std::string>& given) const {
    std::vector<std::string> arguments{"lumisoria"};
    // Element 0 is the program's own name and is skipped, so the arguments under test start at
    // index 1.
    for (const auto& argument : given) arguments.push_back(argument);
    return file::open::from_arguments(arguments, folder.string());
  }

  fs::path folder;
};

TEST_F(FromArguments, TakesTheFirstFileOrFolderAfterTheOptions) {
  EXPECT_EQ(from({"-v", "a.md"}), (folder / "a.md").string());
  // missing.md comes first but does not exist, so b.md wins and a.md after it is not considered.
  EXPECT_EQ(from({"missing.md", "--automation", "b.md", "a.md"}), (folder / "b.md").string());
  EXPECT_EQ(from({"notes"}), (folder / "notes").string()) << "a folder counts";
  EXPECT_EQ(from({"link.md"}), (folder / "link.md").string()) << "links are followed, the path is kept";
  EXPECT_EQ(from({"./a.md"}), (folder / "./a.md").string()) << "joined, not tidied";
  EXPECT_EQ(from({(folder / "b.md").string()}), (folder / "b.md").string()) << "absolute stays";
  EXPECT_EQ(from({"fifo", "/dev/zero", "a.md"}), (folder / "a.md").string()) << "neither files nor folders are passed over";
}

TEST_F(FromArguments, AFolderWrittenWithTrailingSlashesIsTheFolderItself) {
  EXPECT_EQ(from({"notes/"}), (folder / "notes").string()) << "as shell completion writes it";
  EXPECT_EQ(from({(folder / "notes//").string()}), (folder / "notes").string());
  // Dropping slashes has to stop at the root, which would otherwise become an empty path.
  EXPECT_EQ(from({"/"}), "/");
  // Paths from a page follow the same rule: the trailing slash is dropped, not refused as an empty
  // part.
  const auto paths = file::open::native_paths({lib::path::to_page((folder / "notes/").string())});
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths.value(), std::vector<std::string>{(folder / "notes").string()});
}

TEST_F(FromArguments, KeepsANameThatIsNotUtf8AsItsBytes) {
  const auto path = from({"caf\xe9.md"});
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, (folder / "caf\xe9.md").string());
  EXPECT_EQ(lib::path::from_page(lib::path::to_page(*path)), *path);
}

TEST_F(FromArguments, HandsOnAPathThatCannotOpenSoItsWindowTellsWhy) {
  // When nothing given can be opened, the first argument that is not an option is the answer;
  // -a.md counts as an option because of its dash.
  EXPECT_EQ(from({"missing.md", "-a.md"}), (folder / "missing.md").string());
  EXPECT_EQ(from({"-x", "dangling.md", "fifo"}), (folder / "dangling.md").string());
  EXPECT_EQ(from({"fifo"}), (folder / "fifo").string());
  EXPECT_FALSE(from({}));
  EXPECT_FALSE(from({"-v", "--help", ""}));
  EXPECT_FALSE(file::open::from_arguments({(folder / "a.md").string()}, folder.string())) << "the first argument is the program";
}

TEST_F(FromArguments, PagesOpenOnlyAbsolutePlainPathsOfFilesAndFolders) {
  // A path to nothing is accepted here, while the fifo and the device below are refused.
  const auto opened = file::open::native_paths(
      {(folder / "a.md").string(), (folder / "missing.md").string(), lib::path::to_page((folder / "caf\xe9.md").string())});
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened.value(),
            (std::vector<std::string>{(folder / "a.md").string(), (folder / "missing.md").string(), (folder / "caf\xe9.md").string()}));
  const std::pair<std::string, std::string> refused[] = {
      {"a.md", "The path “a.md” is not absolute."},
      {(folder / "notes/../a.md").string(),
       "The path “" + (folder / "notes/../a.md").string() + "” is not in its plain form (it has an empty, “.” or “..” part)."},
      {(folder / "fifo").string(), "“" + (folder / "fifo").string() + "” is neither a file nor a folder, so it cannot be opened."},
      {"/dev/zero", "“/dev/zero” is neither a file nor a folder, so it cannot be opened."},
  };
  for (const auto& [path, message] : refused) {
    // A good path goes first, which shows that one refused path fails the whole list.
    const auto paths = file::open::native_paths({(folder / "a.md").string(), path});
    ASSERT_FALSE(paths) << path;
    EXPECT_EQ(paths.error().message, message);
  }
}

}  // namespace
