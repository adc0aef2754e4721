/*
 * Checks how captured pictures are drawn, framed and written. One half writes bytes to disk, PNG
 * directly and WebP through the external cwebp program, and expects failures as texts. The other
 * half computes page sizes and frames from a scene, then draws a cairo surface with a frame or a
 * crop and reads the size from the encoded result. Sizes in scenes and drawings are in points, and
 * the scale turns them into pixels.
 */
#include "shot/picture.hh"

#include <gtest/gtest.h>

#include "shot/fixture.hh"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <cairo.h>

namespace {

namespace fs = std::filesystem;
using shot::picture::Bytes;
using shot::scenarios::Json;
using shot_test::Folder;
using shot_test::png;
using shot_test::png_size;
using shot_test::read;

TEST(ShotPictures, WritesPngAsItIsAndWebpThroughCwebpLeavingNoTemporaryFile) {
  Folder folder;
  const Bytes picture = png(8, 6);
  const fs::path plain = folder.path / "deep" / "a.png";
  // No value means success; a failure would be its message. The folder "deep" does not exist yet,
  // so writing has to create it.
  EXPECT_EQ(shot::picture::write_picture(plain, picture, Json{{"type", "png"}}), std::nullopt);
  EXPECT_EQ(read(plain), picture);

  const fs::path webp = folder.path / "b.webp";
  ASSERT_EQ(shot::picture::write_picture(webp, picture, Json{{"type", "webp"}}), std::nullopt);
  const Bytes written = read(webp);
  // A WebP file starts with a 12-byte RIFF header: the tag RIFF, four bytes of length, then the
  // tag WEBP. The length differs with the encoder's output, so it is not compared.
  ASSERT_GE(written.size(), 12u);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(written.begin() + 8, written.begin() + 12), "WEBP");
  EXPECT_FALSE(fs::exists(folder.path / "b.tmp.png"));
  // webpinfo is a further check of the whole file where it is installed; the test does not depend
  // on it.
  if (fs::exists("/usr/bin/webpinfo")) {
    EXPECT_EQ(std::system(("webpinfo -quiet '" + webp.string() + "'").c_str()), 0);
  }
}

TEST(ShotPictures, WebpFailuresAreTextsAndRemoveTheTemporaryFile) {
  Folder folder;
  const fs::path webp = folder.path / "c.webp";
  // The last argument lists the places to look for cwebp. Neither exists, so the answer is the
  // hint to install it.
  EXPECT_EQ(shot::picture::write_picture(webp, png(2, 2), Json{{"type", "webp"}}, {folder.path / "no-cwebp", "/nowhere/cwebp"}),
            "WebP needs cwebp: brew install webp");
  EXPECT_FALSE(fs::exists(folder.path / "c.tmp.png"));
  // cwebp refuses bytes that are no picture: its own words follow the path.
  const auto refused = shot::picture::write_picture(webp, Bytes{'n', 'o'}, Json{{"type", "webp"}});
  ASSERT_TRUE(refused);
  // What cwebp says differs between its releases, so just the path in front of it is compared.
  EXPECT_TRUE(refused->starts_with(webp.string() + ": ")) << *refused;
  EXPECT_FALSE(fs::exists(folder.path / "c.tmp.png"));
}

TEST(ShotPictures, QualityGivesTheCwebpArguments) {
  const struct {
    Json scene;
    std::vector<std::string> arguments;
  } cases[] = {
      {Json{{"quality", 100}}, {"-lossless"}}, {Json{{"quality", 120}}, {"-lossless"}},   {Json{{"quality", 99.5}}, {"-q", "99.5"}},
      {Json::object(), {"-q", "90"}},          {Json{{"quality", "high"}}, {"-q", "90"}},
  };
  for (const auto& each : cases) EXPECT_EQ(shot::picture::webp_arguments(each.scene), each.arguments) << each.scene.dump();
}

TEST(ShotFrame, PlatformsPageSizesAndFrames) {
  using shot::picture::frame::Frame;
  using shot::picture::frame::Size;
  const struct {
    Json scene;
    std::optional<Size> size;
  } sizes[] = {
      {Json{{"platform", "linux"}, {"windowSize", {1280, 800}}}, Size{1280, 763}},
      {Json{{"platform", "linux"}, {"windowSize", {1280}}}, Size{1440, 863}},
      {Json{{"platform", "windows"}}, Size{1440, 868}},
      {Json::object(), Size{1440, 900}},
      {Json{{"platform", 3}}, Size{1440, 900}},
      {Json{{"platform", "android"}}, std::nullopt},
  };
  for (const auto& each : sizes) {
    const auto size = shot::picture::frame::page_size(each.scene);
    if (each.size) {
      ASSERT_TRUE(size) << each.scene.dump();
      EXPECT_EQ(size.value(), *each.size) << each.scene.dump();
    } else {
      ASSERT_FALSE(size);
      EXPECT_EQ(size.error().message, "Unknown platform: android (macos, linux or windows)");
    }
  }
  // The result has two layers: whether the scene was valid, and whether it has a frame. Both are
  // tested before the frame is read.
  const auto dark = Frame::of(Json{{"platform", "windows"}, {"theme", "dark"}, {"shadow", true}}, std::nullopt, std::nullopt);
  ASSERT_TRUE(dark && dark.value());
  // Without a given colour the theme decides: black for dark, white otherwise. A given colour is
  // used as it is.
  EXPECT_EQ((std::array{dark.value()->red, dark.value()->green, dark.value()->blue}), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_TRUE(dark.value()->dark && dark.value()->shadow);
  const auto light = Frame::of(Json{{"platform", "linux"}}, "Notes", std::nullopt);
  ASSERT_TRUE(light && light.value());
  EXPECT_EQ(light.value()->title, "Notes");
  EXPECT_EQ((std::array{light.value()->red, light.value()->green, light.value()->blue}), (std::array<std::uint8_t, 3>{255, 255, 255}));
  const auto given = Frame::of(Json{{"platform", "linux"}}, std::nullopt, shot::picture::frame::Colour{1, 2, 3});
  ASSERT_TRUE(given && given.value());
  EXPECT_EQ((std::array{given.value()->red, given.value()->green, given.value()->blue}), (std::array<std::uint8_t, 3>{1, 2, 3}));
  const auto macos = Frame::of(Json{{"platform", "macos"}}, std::nullopt, std::nullopt);
  ASSERT_TRUE(macos);
  // macos is a valid platform for which no frame is made, so the call succeeds with an empty
  // optional.
  EXPECT_FALSE(macos.value());
}

TEST(ShotFrame, DrawsTheFrameAroundTheWholeViewAndCropsAtTheScale) {
  cairo_surface_t* view = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);  // a view of 100 by 50 at scale 2
  shot::picture::Drawing framed;
  framed.frame = shot::picture::frame::Frame{"Notes", false, false, {shot::picture::frame::Platform::linux}, 255, 255, 255};
  auto whole = shot::picture::draw(view, 100, 50, framed, "png");
  ASSERT_TRUE(whole);
  // The scale is still at its default of 1, so the view is reduced to 100 by 50 and the title bar
  // adds 37 to the height.
  EXPECT_EQ(png_size(whole.value()), (std::pair{100, 87}));
  framed.frame->shadow = true;
  framed.scale = 2;
  auto shadowed = shot::picture::draw(view, 100, 50, framed, "png");
  ASSERT_TRUE(shadowed);
  // The shadow adds 48 points in both directions before scaling: (100 + 48) * 2 = 296 and (50 + 37
  // + 48) * 2 = 270.
  EXPECT_EQ(png_size(shadowed.value()), (std::pair{296, 270}));

  shot::picture::Drawing cropped;
  cropped.crop = shot::picture::Crop{10, 10, 20, 15, 4, 4, 4, 4};
  cropped.scale = 2;
  cropped.frame = framed.frame;  // a crop is a part of the page: no frame
  cropped.marks = {{15, 15, 6, "1"}};
  auto part = shot::picture::draw(view, 100, 50, cropped, "png");
  ASSERT_TRUE(part);
  // The crop's 20 by 15 points at scale 2. Neither the frame nor the mark makes the picture
  // larger.
  EXPECT_EQ(png_size(part.value()), (std::pair{40, 30}));
  auto jpeg = shot::picture::draw(view, 100, 50, cropped, "jpeg");
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg.value().size(), 3u);
  // These three bytes open a JPEG file, so the format argument did choose the encoder.
  EXPECT_EQ((std::array{jpeg.value()[0], jpeg.value()[1], jpeg.value()[2]}), (std::array<std::uint8_t, 3>{0xFF, 0xD8, 0xFF}));
  // The test owns the surface and draws from it four times, so it is released after the last draw.
  cairo_surface_destroy(view);
}

}  // namespace
