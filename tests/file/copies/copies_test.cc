/*
 * Checks where keep_copy puts a copy of a document, how it names it and what it carries over. The
 * tests build documents in a Scratch folder, make copies through kept and compare the returned
 * path, then read content and modes from disk. Copies go into a folder beside the document, and a
 * bundle is copied as a whole folder.
 */
#include "file/copies/copies.hh"

#include <filesystem>

#include <gtest/gtest.h>

#include "file/io/scratch.hh"

namespace {

namespace fs = std::filesystem;
using namespace file::io::testing;

void make(const std::string& path, const std::string& bytes = "x") {
  fs::create_directories(fs::path(path).parent_path());
  put(path, bytes);
}

// Gives the path of the copy, or the word "failure" and the error as Json, so that both outcomes
// compare as plain strings.
std::string kept(const std::string& path, const std::string& name) {
  const auto copy = file::copies::keep_copy(path, name);
  return copy ? copy.value() : "failure " + copy.error().json().dump();
}

TEST(KeepCopy, ChoosesTheCopyFolderAndNumbersTakenNames) {
  Scratch folder;
  const std::string docs = folder.root().string();
  make(docs + "/Letter.md", "Dear …");
  make(docs + "/Plain", "no extension");
  make(docs + "/Memo.md");
  make(docs + "/Memo", "a file where the folder would go");
  // The rows share one folder and depend on their order: the first makes Letter/N.md, so the
  // second finds N taken and gets "N 2", the third "N 3".
  const struct {
    std::string document, name, copy;
  } cases[] = {
      {"Letter.md", "N", "Letter/N.md"},  // the folder is made
      {"Letter.md", "N", "Letter/N 2.md"},  {"Letter.md", "N", "Letter/N 3.md"},
      {"Plain", "N", "Plain copies/N"},  // the folder would be the document itself
      {"Memo.md", "N", "Memo copies/N.md"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(kept(docs + "/" + each.document, each.name), docs + "/" + each.copy) << each.document;
  }
  EXPECT_EQ(slurp(docs + "/Letter/N 2.md"), "Dear …");
  EXPECT_EQ(slurp(docs + "/Plain copies/N"), "no extension");
  EXPECT_EQ(kept("/", "N"), R"J(failure {"kind":"io","message":"No folder for the copies."})J");
  // A name with a slash would put the copy outside its folder, so it is refused.
  EXPECT_EQ(kept(docs + "/Letter.md", "../up"), R"J(failure {"kind":"io","message":"“../up” cannot name a copy."})J");
  EXPECT_EQ(kept(docs + "/Gone.md", "N"), R"J(failure {"kind":"io","message":"No such file or directory (os error 2)"})J");
}

TEST(KeepCopy, KeepsTheModesAndCopiesABundleWholeWithoutLeavingIt) {
  Scratch folder;
  const std::string docs = folder.root().string();
  make(docs + "/Private.md", "mine");
  ::chmod((docs + "/Private.md").c_str(), 0600);
  EXPECT_EQ(kept(docs + "/Private.md", "N"), docs + "/Private/N.md");
  // The mask keeps the permission bits and drops the file type, which st_mode also holds.
  EXPECT_EQ(status_of(docs + "/Private/N.md").st_mode & 07777, 0600u);

  const std::string trip = docs + "/Trip.textbundle";
  make(trip + "/text.md", "Trip.\n");
  make(trip + "/info.json", "{}");
  make(trip + "/.hidden", "h");
  make(trip + "/assets/sub/photo.png", "png");
  ::chmod((trip + "/assets/sub/photo.png").c_str(), 0640);
  // Neither this folder nor its file may reach the copy, though two links in the assets lead here.
  make(docs + "/outside/secret", "secret");
  ::symlink((docs + "/outside").c_str(), (trip + "/assets/outside").c_str());
  ::symlink((docs + "/outside/secret").c_str(), (trip + "/assets/secret.png").c_str());
  ::symlink("..", (trip + "/assets/loop").c_str());
  ::symlink("sub/photo.png", (trip + "/assets/same.png").c_str());
  EXPECT_EQ(kept(trip, "N"), docs + "/Trip/N.textbundle");
  const std::string copy = docs + "/Trip/N.textbundle";
  std::vector<std::string> copied;
  for (auto at = fs::recursive_directory_iterator(copy); at != fs::recursive_directory_iterator(); ++at) {
    copied.push_back(fs::relative(at->path(), copy).string());
  }
  std::sort(copied.begin(), copied.end());
  // The links outside, secret.png and loop are absent, while same.png, which stays inside the
  // bundle, is there. Folders are listed as well.
  EXPECT_EQ(copied, (std::vector<std::string>{".hidden", "assets", "assets/same.png", "assets/sub", "assets/sub/photo.png", "info.json",
                                              "text.md"}));
  EXPECT_EQ(slurp(copy + "/assets/same.png"), "png") << "a link inside is copied as its file";
  EXPECT_EQ(status_of(copy + "/assets/sub/photo.png").st_mode & 07777, 0640u);
  // The number goes before the extension for a bundle too.
  EXPECT_EQ(kept(trip, "N"), docs + "/Trip/N 2.textbundle");
}

}  // namespace
