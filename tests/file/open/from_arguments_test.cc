#include "file/open/open.hh"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class FromArguments : public ::testing::Test {
protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("from-arguments-" + std::to_string(::getpid()));
    fs::create_directories(folder / "notes");
    std::ofstream(folder / "a.md") << "# A\n";
    std::ofstream(folder / "b.md") << "# B\n";
    fs::create_symlink(folder / "a.md", folder / "link.md");
    fs::create_symlink(folder / "missing.md", folder / "dangling.md");
  }
  void TearDown() override { fs::remove_all(folder); }

  std::optional<std::string> from(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), "lumisoria");
    return file::open::from_arguments(arguments, folder.string());
  }

  fs::path folder;
};

TEST_F(FromArguments, TakesTheFirstExistingPathAfterTheOptions) {
  EXPECT_EQ(from({"-v", "a.md"}), (folder / "a.md").string());
  EXPECT_EQ(from({"missing.md", "--automation", "b.md", "a.md"}), (folder / "b.md").string());
  EXPECT_EQ(from({"notes"}), (folder / "notes").string()) << "a folder counts";
  EXPECT_EQ(from({"link.md"}), (folder / "link.md").string()) << "links are followed, the path is kept";
  EXPECT_EQ(from({"./a.md"}), (folder / "./a.md").string()) << "joined, not tidied";
  EXPECT_EQ(from({(folder / "b.md").string()}), (folder / "b.md").string()) << "absolute stays";
}

TEST_F(FromArguments, GivesNothingForOptionsMissingFilesAndTheProgramItself) {
  EXPECT_FALSE(from({}));
  EXPECT_FALSE(from({"-v", "--help", ""}));
  EXPECT_FALSE(from({"missing.md", "dangling.md", "-a.md"}));
  EXPECT_FALSE(file::open::from_arguments({(folder / "a.md").string()}, folder.string())) << "the first argument is the program";
}

}  // namespace
