/*
 * Checks how shots end up as picture files, which scenarios a run takes, how shots are grouped
 * into pictures and windows, and how marks, colours and page scripts are made from JSON. The
 * naming test sends PNG data through shot::take::write into a temporary folder and then reads the
 * files back; there std::nullopt means success and a string is the error. The other tests work on
 * JSON values in memory and write no files.
 */
#include "shot/take.hh"

#include <gtest/gtest.h>

#include "shot/fixture.hh"

#include <filesystem>

namespace {

using shot::scenarios::Json;
using shot_test::Folder;

TEST(ShotNames, NamesAndWritesOnePicture) {
  Folder folder;
  // Doubles the leading slash, so /tmp/x is passed as //tmp/x, while the files are looked for
  // under the plain path.
  const std::string out = "//" + folder.path.string().substr(1);
  const auto picture = shot_test::png(2, 2);
  // An omitted word takes its separating space with it, so "Toolbar dark" becomes "Toolbar". A
  // scene without a name goes by its index counted from one, so index 4 gives 5. With neither name
  // nor pattern only the extension is left.
  const struct {
    Json scene;
    std::size_t index;
    const char* file;
  } cases[] = {
      {Json{{"name", "Toolbar"}, {"theme", "dark"}, {"fileName", "<scenario> <theme>"}}, 0, "Toolbar dark.png"},
      {Json{{"name", "Toolbar"}, {"theme", "dark"}, {"fileName", "<scenario> <theme>"}, {"fileNameOmits", {"dark"}}}, 0, "Toolbar.png"},
      {Json{{"fileName", "<scenario>-<platform>"}}, 4, "5-macos.png"},
      {Json{{"type", "jpeg"}}, 0, ".jpg"},
  };
  // Copied, not referenced, because each scene gets its folder and overwrite flag here.
  for (auto each : cases) {
    each.scene["outputFolder"] = out;
    each.scene["overwrite"] = true;
    EXPECT_EQ(shot::take::write(each.scene, {picture}, each.index, "", ""), std::nullopt) << each.scene.dump();
    EXPECT_TRUE(std::filesystem::exists(folder.path / each.file)) << each.file;
  }
  const Json row{{"outputFolder", out}, {"overwrite", true}, {"fileName", "<scenario>"}, {"rowOf", {{"name", "Pair"}}}};
  EXPECT_EQ(shot::take::write(row, {picture, shot_test::png(3, 4)}, 0, "", ""), std::nullopt);
  // One picture: the row's shots side by side, as high as the highest.
  const auto joined = shot_test::read(folder.path / "Pair.png");
  // Must stop the test when it fails, since the reads below go up to byte 23.
  ASSERT_GT(joined.size(), 24u);
  // A PNG has 8 signature bytes, then the header chunk's length and type at 4 bytes each, so the
  // width starts at byte 16 and the height at 20.
  const auto big_endian = [&joined](std::size_t at) {
    return joined[at] << 24 | joined[at + 1] << 16 | joined[at + 2] << 8 | joined[at + 3];
  };
  // Widths 2 and 3 add up to 5; the higher of 2 and 4 is 4.
  EXPECT_EQ(std::pair(big_endian(16), big_endian(20)), std::pair(5, 4));
  EXPECT_EQ(shot::take::write(row, {picture, {1, 2, 3}}, 0, "", ""), "Scenario Pair: a picture of the row is not a PNG");
  Json jpeg_row = row;
  jpeg_row["type"] = "jpeg";
  EXPECT_EQ(shot::take::write(jpeg_row, {picture, picture}, 0, "", ""), std::nullopt);
  const auto jpeg = shot_test::read(folder.path / "Pair.jpg");
  ASSERT_GT(jpeg.size(), 2u);
  // FF D8 is the marker that opens a JPEG, so the data was converted and not just given another
  // extension.
  EXPECT_EQ(std::pair(jpeg[0], jpeg[1]), std::pair(std::uint8_t(0xFF), std::uint8_t(0xD8)));
  // Folders cannot be created in /proc, even by root, so the write fails on any account. The
  // expected error shows the path with a single leading slash.
  const Json unwritable{{"name", "Locked"}, {"outputFolder", "//proc/none"}};
  const auto failed = shot::take::write(unwritable, {picture}, 0, "", "");
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->starts_with("Scenario Locked: /proc/none")) << *failed;
}

TEST(ShotRuns, WhichScenariosARunTakes) {
  using shot::take::Which;
  // Dots separate nested groups: "a" covers "a.b" but not "ab", which merely starts with the same
  // letter.
  const Json a{{"name", "x"}, {"groups", "a"}}, ab{{"name", "y"}, {"groups", "a.b"}}, other{{"name", "z"}, {"groups", "ab"}},
      loose{{"name", "w"}}, member{{"name", "m"}, {"groups", "r"}, {"rowOf", {{"name", "Row"}, {"groups", "r"}}}};
  const Which group{Which::group, "a"};
  EXPECT_TRUE(group.takes(a));
  EXPECT_TRUE(group.takes(ab));
  EXPECT_FALSE(group.takes(other));
  EXPECT_FALSE(group.takes(loose));
  EXPECT_TRUE((Which{Which::scenario, "a.b.y"}.takes(ab)));
  // A member of a row is picked by the row's group and name, not by its own, so "r.m" finds
  // nothing.
  EXPECT_TRUE((Which{Which::scenario, "r.Row"}.takes(member)));
  EXPECT_FALSE((Which{Which::scenario, "r.m"}.takes(member)));
  EXPECT_TRUE((Which{Which::all, ""}.takes(loose)));
  EXPECT_EQ((Which{Which::group, "a"}.none_taken()), "No scenarios in a");
  EXPECT_EQ((Which{Which::scenario, "s"}.none_taken()), "No scenario s");
  EXPECT_EQ((Which{Which::all, ""}.none_taken()), "No scenarios");
}

TEST(ShotRuns, GroupsShotsIntoPicturesAndWindows) {
  const Json row{{"name", "Row"}};
  const std::vector<Json> shots{
      {{"name", "one"}, {"crop", ".a"}, {"fileName", "one"}},
      {{"name", "one"}, {"crop", ".b"}, {"fileName", "two"}},
      {{"name", "left"}, {"rowOf", row}, {"theme", "dark"}, {"windowSize", {800, 600}}},
      {{"name", "right"}, {"rowOf", row}, {"theme", "dark"}, {"windowSize", {1024, 768}}},
      {{"name", "left"}, {"rowOf", row}, {"windowSize", {800, 600}}},
  };
  const auto pictures = shot::take::pictures(shots);
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_EQ(pictures[2].size(), 2u) << "a row's shots of one theme share a picture";
  EXPECT_EQ(pictures[3].size(), 1u) << "a theme absent on one side differs";
  using Pairs = std::vector<shot::take::Pair>;
  const auto windows = shot::take::windows(pictures);
  ASSERT_EQ(windows.size(), 4u);
  EXPECT_EQ(windows[0], (Pairs{{0, 0}, {1, 0}})) << "crop and file name do not change the window";
  // A pair is the picture's index and the shot's index in it. Left and right share picture 2 but
  // need 800x600 and 1024x768, hence two windows.
  EXPECT_EQ(windows[1], (Pairs{{2, 0}}));
  EXPECT_EQ(windows[2], (Pairs{{2, 1}}));
  EXPECT_EQ(windows[3], (Pairs{{3, 0}}));
  const Json page = shot::take::page_scene({shots[0], shots[1], Json{{"name", "bare"}}});
  // The shot without a crop gives null, which keeps the crops in step with the shots by index.
  EXPECT_EQ(page["crops"], (Json{".a", ".b", nullptr}));
  EXPECT_EQ(page["name"], "one");
}

TEST(ShotRuns, MarksScriptsAndColours) {
  const auto listed = shot::picture::Mark::of(Json{10, 20, 6, "1"});
  const auto named = shot::picture::Mark::of(Json{{"x", 10}, {"y", 20}, {"radius", 6}, {"number", "1"}});
  ASSERT_TRUE(listed && named);
  EXPECT_EQ(listed.value(), named.value());
  EXPECT_FALSE(shot::picture::Mark::of(Json{{"x", 10}, {"y", 20}, {"radius", 6}}));
  const auto colour = shot::take::colour_of(Json{300, -4, 127.5});
  ASSERT_TRUE(colour);
  // 300 and -4 are clamped to 255 and 0, and 127.5 rounds up to 128.
  EXPECT_EQ(*colour, (shot::picture::frame::Colour{255, 0, 128}));
  EXPECT_FALSE(shot::take::colour_of(Json{1, 2}));
  // A home folder that is not UTF-8 is replaced, never thrown on.
  const Json scene{{"document", std::string("/home/\xff/a.md")}};
  std::string script;
  ASSERT_NO_THROW(script = shot::take::shot_script(scene));
  EXPECT_TRUE(script.starts_with("window.__LUMISORIA_SHOT__ = {\"document\":\"/home/")) << script;
  // These three bytes are U+FFFD, the replacement character, in UTF-8.
  EXPECT_NE(script.find("\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
