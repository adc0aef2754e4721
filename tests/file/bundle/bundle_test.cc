/*
 * Runs the TextBundle commands against real folders on disk and checks both their answers and what
 * they leave behind. Each test builds its files in a Scratch folder with make, calls a command
 * through run, which turns success and failure alike into Json, and then looks at the disk again.
 * Much of it concerns symbolic links: those that stay inside a bundle count, while those that lead
 * out must not be listed, removed through or written through.
 */
#include "file/bundle/bundle.hh"

#include <filesystem>

#include <gtest/gtest.h>

#include "file/io/save.hh"
#include "file/io/scratch.hh"

namespace {

namespace fs = std::filesystem;
using lib::bridge::Args;
using lib::bridge::Json;
using namespace file::io::testing;

// Folds both outcomes into one Json value, a failure under the key "failure", so that a test
// compares either with a single EXPECT_EQ and a mismatch prints the whole answer. The two empty
// arguments are the body bytes and the headers, which only write_bytes needs here.
Json run(lib::bridge::Outcome (*command)(const Args&), const std::string& name, const Json& args) {
  const auto outcome = command(Args(name, args, {}, {}));
  return outcome.is_failure() ? Json{{"failure", outcome.failure().value}} : outcome.json();
}

// A failure has no "assets", so it is passed on whole and shows up in the mismatch instead of
// being looked into for a missing key.
Json assets_of(const Json& bundle) { return bundle.contains("assets") ? bundle["assets"] : bundle; }

// Every file below a folder, "/"-joined and sorted, links not followed.
std::vector<std::string> files_below(const fs::path& folder) {
  std::vector<std::string> found;
  for (auto at = fs::recursive_directory_iterator(folder); at != fs::recursive_directory_iterator(); ++at) {
    // is_directory follows links, so a link to a folder needs the second test to be counted as an
    // entry. The iterator does not descend into it by default.
    if (!at->is_directory() || at->is_symlink()) found.push_back(fs::relative(at->path(), folder).string());
  }
  // Directory iteration has no fixed order, so two listings can be compared only once sorted.
  std::sort(found.begin(), found.end());
  return found;
}

// Makes the parent folders too, so a test names just the files it wants. The default content "x"
// is relied on later to show that a file was not overwritten.
void make(const std::string& path, const std::string& bytes = "x") {
  fs::create_directories(fs::path(path).parent_path());
  put(path, bytes);
}

TEST(TextName, TakesTextMdElseTheShortestTextFileElseNamesTextMd) {
  const struct {
    std::vector<std::string> files;
    std::string expected;
  } cases[] = {
      {{"text.md", "text.txt"}, "text.md"},
      {{"Text.MD"}, "Text.MD"},                     // the only candidate, whatever its case
      {{"text.markdown", "text.txt"}, "text.txt"},  // the shorter name wins
      {{"info.json"}, "text.md"},
      {{"text.", "textual.md"}, "text."},
      {{"text.md/inside"}, "text.md"},  // a folder named like a text is no candidate, the default stays
  };
  for (const auto& each : cases) {
    // A fresh folder for each case, so that files of an earlier row are no candidates in the next.
    Scratch folder;
    for (const auto& file : each.files) make(folder / file);
    const auto name = file::bundle::text_name(folder.root().string());
    // ASSERT ends the test here, because value() below must not be asked of a failed result.
    ASSERT_TRUE(name) << each.expected;
    EXPECT_EQ(name.value(), each.expected);
  }
  Scratch missing;
  // A folder that does not exist is a failure, unlike one without a text, which gives the default
  // name text.md.
  EXPECT_FALSE(file::bundle::text_name(missing / "nothing"));
}

TEST(TextName, ALinkLeadingOutOfTheBundleIsNoText) {
  Scratch folder;
  // The link text.txt made to this file has a shorter name than text.markdown and would win if it
  // counted. The link text.markdown is taken because it stays inside the bundle; real.markdown is
  // no candidate under its own name.
  make(folder / "secret.txt", "secret");
  make(folder / "Trip.textbundle/info.json");
  ::symlink((folder / "secret.txt").c_str(), (folder / "Trip.textbundle/text.txt").c_str());
  make(folder / "Trip.textbundle/real.markdown");
  ::symlink("real.markdown", (folder / "Trip.textbundle/text.markdown").c_str());
  EXPECT_EQ(file::bundle::text_name(folder / "Trip.textbundle").value(), "text.markdown");
}

TEST(BundleFiles, ListsTheTextAndThePicturesSortedByteWiseWithoutHiddenOnes) {
  Scratch folder;
  const std::string bundle = folder / "Trip.textbundle";
  // B.png comes before a.png because 'B' is byte 0x42 and 'a' is 0x61; an order that ignores case
  // would swap them. The last two files are hidden, one by its own name and one by its folder's.
  for (const char* file : {"text.md", "assets/B.png", "assets/a.png", "assets/sub/c.png", "assets/.DS_Store", "assets/.hidden/d.png"}) {
    make(bundle + "/" + file);
  }
  const Json expected = {{"root", bundle + "/"}, {"text", "text.md"}, {"assets", {"assets/B.png", "assets/a.png", "assets/sub/c.png"}}};
  EXPECT_EQ(run(file::bundle::bundle_files, "bundle_files", {{"path", bundle}}), expected);
  // The root must still end in a single slash, not in two.
  EXPECT_EQ(run(file::bundle::bundle_files, "bundle_files", {{"path", bundle + "/"}}), expected) << "one trailing /";
  ::symlink(bundle.c_str(), (folder / "Link.textbundle").c_str());
  // The root in the answer is the folder the link leads to, not the path that was asked for.
  EXPECT_EQ(run(file::bundle::bundle_files, "bundle_files", {{"path", folder / "Link.textbundle"}}), expected) << "its target";
}

TEST(BundleFiles, FailsForAFolderWithoutTextAndForOneThatCannotBeListed) {
  Scratch folder;
  make(folder / "Empty.textbundle/assets/a.png");
  // text_name would answer text.md for this folder, so that answer alone does not prove that a
  // text exists.
  EXPECT_EQ(run(file::bundle::bundle_files, "bundle_files", {{"path", folder / "Empty.textbundle"}}),
            (Json{{"failure", {{"kind", "io"}, {"message", "It is not a TextBundle: it has no text file."}}}}));
  EXPECT_EQ(run(file::bundle::bundle_files, "bundle_files", {{"path", folder / "Gone.textbundle"}}),
            (Json{{"failure", {{"kind", "io"}, {"message", "No such file or directory (os error 2)"}}}}));
  EXPECT_EQ(run(file::bundle::bundle_files, "bundle_files", {{"path", "Trip.textbundle"}}),
            (Json{{"failure", {{"kind", "io"}, {"message", "The path “Trip.textbundle” is not absolute."}}}}));
}

// Links that lead out of a bundle, in its assets: nothing behind them is listed, removed or
// written, and a loop ends.
TEST(BundleSafety, LinksOutOfTheAssetsAreNeitherListedNorRemovedNorWrittenThrough) {
  // Four links are placed in the assets: a folder outside, the bundle itself through "..", a file
  // outside and a file inside. Only the last may appear in the listing.
  Scratch folder;
  const std::string bundle = folder / "Trip.textbundle";
  make(bundle + "/text.md", "Trip.\n");
  make(bundle + "/assets/own.png");
  make(bundle + "/assets/deep/old.png");
  make(folder / "home/photo.png");
  make(folder / "home/.ssh/id_rsa", "key");
  make(folder / "elsewhere.png");
  ::symlink((folder / "home").c_str(), (bundle + "/assets/home").c_str());              // a folder outside
  ::symlink("..", (bundle + "/assets/loop").c_str());                                   // a loop
  ::symlink((folder / "elsewhere.png").c_str(), (bundle + "/assets/out.png").c_str());  // a file outside
  ::symlink("own.png", (bundle + "/assets/same.png").c_str());                          // a file inside
  const Json listed = run(file::bundle::bundle_files, "bundle_files", {{"path", bundle}});
  EXPECT_EQ(assets_of(listed), (Json{"assets/deep/old.png", "assets/own.png", "assets/same.png"}));

  // Taken before the removal, so that the same listing afterwards proves nothing behind the linked
  // folder was touched, the hidden key included.
  const auto outside = files_below(folder / "home");
  // An empty keep list asks for every asset to go, which is the hardest case for the links;
  // success answers with null.
  EXPECT_EQ(run(file::bundle::remove_assets, "remove_assets", {{"path", bundle}, {"keep", Json::array()}}), Json(nullptr));
  EXPECT_EQ(files_below(folder / "home"), outside);
  EXPECT_TRUE(fs::exists(folder / "elsewhere.png"));
  EXPECT_FALSE(fs::exists(bundle + "/assets/own.png"));
  EXPECT_FALSE(fs::exists(bundle + "/assets/deep")) << "the emptied folder is pruned";
  // Its target own.png is gone by now, so the link dangles. is_symlink looks at the link itself,
  // where exists would follow it and say false.
  EXPECT_TRUE(fs::is_symlink(bundle + "/assets/same.png")) << "only regular files are removed";
  EXPECT_TRUE(fs::is_directory(bundle + "/assets"));

  // Writing a picture through the linked folder, or past the assets with "..", is refused.
  for (const std::string& path : {bundle + "/assets/home/new.png", bundle + "/assets/../x.png", bundle + "/assets/out.png"}) {
    // The path travels in the headers and the picture in the body, so this goes to write_bytes
    // directly and not through run.
    const auto written = file::io::write_bytes(
        Args("write_bytes", Json::object(), {'p', 'n', 'g'}, {{"content-type", "application/octet-stream"}, {"path", path}}));
    EXPECT_TRUE(written.is_failure()) << path;
  }
  EXPECT_FALSE(fs::exists(folder / "home/new.png"));
  EXPECT_FALSE(fs::exists(bundle + "/x.png"));
  // Still the content make wrote; a write through the link out.png would have left "png" here.
  EXPECT_EQ(slurp(folder / "elsewhere.png"), "x");
  const auto inside = file::io::write_bytes(Args("write_bytes", Json::object(), {'p', 'n', 'g'},
                                                 {{"content-type", "application/octet-stream"}, {"path", bundle + "/assets/sub/new.png"}}));
  // The path is allowed, but its folder sub is missing. Once that folder exists, the very same
  // call below succeeds, so the folder was the only obstacle.
  EXPECT_TRUE(inside.is_failure()) << "no folder made on the way";
  fs::create_directories(bundle + "/assets/sub");
  const auto made = file::io::write_bytes(Args("write_bytes", Json::object(), {'p', 'n', 'g'},
                                               {{"content-type", "application/octet-stream"}, {"path", bundle + "/assets/sub/new.png"}}));
  EXPECT_FALSE(made.is_failure()) << made.failure().value.dump();
}

TEST(BundleSafety, TheListingStopsAtTheDepthCap) {
  Scratch folder;
  std::string path = folder / "B.textbundle/assets";
  // Puts deep.png three folders further down than the cap, while shallow.png lies one folder below
  // the assets. The deep one is left out of the list without spoiling the rest.
  for (int level = 0; level < file::bundle::deepest + 3; ++level) path += "/d";
  make(path + "/deep.png");
  make(folder / "B.textbundle/assets/d/shallow.png");
  std::vector<std::string> listed;
  file::bundle::collect_assets(folder / "B.textbundle/assets", "assets", listed);
  EXPECT_EQ(listed, std::vector<std::string>{"assets/d/shallow.png"});
}

TEST(MakeBundle, MakesANewBundleAndLeavesAnExistingOneAsItIs) {
  Scratch folder;
  const std::string fresh = folder / "New.textbundle";
  EXPECT_EQ(run(file::bundle::make_bundle, "make_bundle", {{"path", fresh}, {"info", "{\"version\": 2}\n"}}),
            (Json{{"root", fresh + "/"}, {"text", "text.md"}, {"assets", Json::array()}}));
  EXPECT_EQ(slurp(fresh + "/info.json"), "{\"version\": 2}\n");
  EXPECT_TRUE(fs::is_directory(fresh + "/assets"));

  const std::string old = folder / "Old.textbundle";
  make(old + "/info.json", "theirs");
  make(old + "/text.markdown", "Their text.");
  make(old + "/assets/a.png");
  // The status is kept because equal content would not reveal a rewrite: a new modification time
  // shows a file written again, a new inode one replaced by another.
  const auto info_before = status_of(old + "/info.json");
  const auto text_before = status_of(old + "/text.markdown");
  EXPECT_EQ(run(file::bundle::make_bundle, "make_bundle", {{"path", old}, {"info", "ours"}}),
            (Json{{"root", old + "/"}, {"text", "text.markdown"}, {"assets", {"assets/a.png"}}}));
  EXPECT_EQ(slurp(old + "/info.json"), "theirs");
  EXPECT_EQ(status_of(old + "/info.json").st_mtim.tv_nsec, info_before.st_mtim.tv_nsec);
  EXPECT_EQ(status_of(old + "/text.markdown").st_ino, text_before.st_ino);

  // A regular file already has the bundle's name, so no folder can be made there.
  make(folder / "file.textbundle");
  EXPECT_EQ(run(file::bundle::make_bundle, "make_bundle", {{"path", folder / "file.textbundle"}, {"info", "{}"}})["failure"]["kind"], "io");
}

TEST(RemoveAssets, RemovesWhatIsNotKeptAndPrunesOnlyEmptiedFolders) {
  // The names in files and left are relative to the assets folder, while those in keep start with
  // "assets/", as bundle_files lists them.
  const struct {
    std::string name;
    std::vector<std::string> files;
    Json keep;
    std::vector<std::string> left;
  } cases[] = {
      {"all kept", {"a.png", "sub/b.png"}, {"assets/a.png", "assets/sub/b.png"}, {"a.png", "sub", "sub/b.png"}},
      {"deep one alone", {"x/y/z.png"}, Json::array(), {}},
      {"hidden files stay and keep their folder", {"x/.DS_Store", "x/y.png", ".keep"}, Json::array(), {".keep", "x", "x/.DS_Store"}},
      {"a sibling keeps its folder", {"x/a.png", "x/b.png"}, {"assets/x/a.png"}, {"x", "x/a.png"}},
  };
  for (const auto& each : cases) {
    Scratch folder;
    const std::string bundle = folder / "T.textbundle";
    make(bundle + "/text.md");
    fs::create_directories(bundle + "/assets");
    for (const auto& file : each.files) make(bundle + "/assets/" + file);
    EXPECT_EQ(run(file::bundle::remove_assets, "remove_assets", {{"path", bundle}, {"keep", each.keep}}), Json(nullptr)) << each.name;
    std::vector<std::string> left;
    // Unlike files_below, this lists folders too, so that one left behind empty, or one pruned
    // wrongly, is noticed.
    for (auto at = fs::recursive_directory_iterator(bundle + "/assets"); at != fs::recursive_directory_iterator(); ++at) {
      left.push_back(fs::relative(at->path(), bundle + "/assets").string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, each.left) << each.name;
  }
}

TEST(AssetsBeside, ListsTheFolderBesideTheFileItsLinkLeadsTo) {
  Scratch folder;
  make(folder / "notes.md");
  // A missing assets folder is an empty list and no failure; only make set to true creates it.
  EXPECT_EQ(run(file::bundle::assets_beside, "assets_beside", {{"path", folder / "notes.md"}, {"make", false}}), Json::array());
  EXPECT_FALSE(fs::exists(folder / "assets")) << "nothing made";
  EXPECT_EQ(run(file::bundle::assets_beside, "assets_beside", {{"path", folder / "notes.md"}, {"make", true}}), Json::array());
  EXPECT_TRUE(fs::is_directory(folder / "assets"));

  make(folder / "real/doc.md");
  make(folder / "real/assets/p.png");
  fs::create_directories(folder / "links");
  ::symlink((folder / "real/doc.md").c_str(), (folder / "links/doc.md").c_str());
  // The folder links has no assets of its own. The picture is found because the link is resolved
  // first and the search starts beside real/doc.md.
  EXPECT_EQ(run(file::bundle::assets_beside, "assets_beside", {{"path", folder / "links/doc.md"}, {"make", false}}), Json{"assets/p.png"});
  // A regular file takes the name assets, so the folder cannot be made.
  make(folder / "blocked/assets");
  EXPECT_EQ(run(file::bundle::assets_beside, "assets_beside", {{"path", folder / "blocked/doc.md"}, {"make", true}})["failure"]["kind"],
            "io");
}

}  // namespace
