/*
 * Makes a font folder with one font and puts a second font just outside it, then asks
 * shot::fonts::serve for page paths. Three outcomes are told apart: the file's bytes with status
 * 200, a 404 for a refused path below the font prefix, and no reply for a page path elsewhere.
 */
#include "shot/fonts.hh"

#include <gtest/gtest.h>

#include <fstream>

#include "shot/fixture.hh"

namespace {

TEST(ShotFonts, ServesOnlyPlainFontNamesFromTheFontFolder) {
  shot_test::Folder folder;
  std::filesystem::create_directories(folder.path / "fonts");
  std::ofstream(folder.path / "fonts" / "Selawik-Bold.ttf", std::ios::binary) << "font bytes";
  std::ofstream(folder.path / "secret.ttf", std::ios::binary) << "outside";
  const auto fonts = folder.path / "fonts";

  const auto found = shot::fonts::serve("/src/config/shot/fonts/Selawik-Bold.ttf", fonts);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->status, 200);
  EXPECT_EQ(found->mime, "font/ttf");
  EXPECT_EQ(std::string(found->body.begin(), found->body.end()), "font bytes");

  // In order: a climb to a file that does exist outside, a subfolder, a hidden name, another
  // extension, an absent font and an empty name. The 404 is still a reply, so these paths do not
  // fall through to the program's own files.
  for (const char* refused :
       {"/src/config/shot/fonts/../secret.ttf", "/src/config/shot/fonts/sub/Selawik-Bold.ttf", "/src/config/shot/fonts/.hidden.ttf",
        "/src/config/shot/fonts/Selawik-Bold.otf", "/src/config/shot/fonts/AdwaitaSans-Regular.ttf", "/src/config/shot/fonts/"}) {
    const auto reply = shot::fonts::serve(refused, fonts);
    ASSERT_TRUE(reply) << refused;
    EXPECT_EQ(reply->status, 404) << refused;
  }
  // Every other page path is left to the program's own files.
  for (const char* other : {"/index.html", "/assets/app.js", "/src/config/shot/index.json5"}) {
    EXPECT_FALSE(shot::fonts::serve(other, fonts)) << other;
  }
}

}  // namespace
