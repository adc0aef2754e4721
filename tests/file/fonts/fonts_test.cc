/*
 * Checks font listing, weight lookup, embedding rules and instancing against real fonts, with
 * FreeType and HarfBuzz as independent judges of the bytes produced. Tests on the fixture first
 * make sure the private fonts folder exists, then ask for a family or hand over font bytes.
 * Results are read back by inspect, for names, tables and weight, or by advances, which shapes
 * text so that two fonts can be compared by behaviour and not by bytes. The folder is shared by
 * the whole process, and its fonts must be installed at the paths the fixture names.
 */
#include "file/fonts/fonts.hh"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include "words/words.hh"
#include "file/fonts/fixture.hh"

namespace file::fonts {
namespace {

using testing::Bytes;

class Fonts : public ::testing::Test {
protected:
  // The first call builds the folder and sets FONTCONFIG_FILE, so it must run before anything
  // starts fontconfig; later calls return the same static path.
  void SetUp() override { testing::fonts_folder(); }
};

/// The tables of a single-font file by tag, read with FreeType, and its face count.
struct Inspected {
  long faces = 0;
  std::vector<std::string> tables;
  std::string family;
  unsigned weight_class = 0;
  bool has(const std::string& tag) const { return std::find(tables.begin(), tables.end(), tag) != tables.end(); }
};

// Opens face 0, whose num_faces still counts the faces of the whole file, so a collection would
// show more than 1. If FreeType cannot open the bytes, the fields keep their defaults.
Inspected inspect(const Bytes& bytes) {
  Inspected found;
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0) {
    found.faces = face->num_faces;
    found.family = face->family_name ? face->family_name : "";
    FT_ULong count = 0;
    // A null tag makes FreeType ignore the index and store the number of tables in count, which
    // bounds the loop.
    FT_Sfnt_Table_Info(face, 0, nullptr, &count);
    for (FT_UInt index = 0; index < count; ++index) {
      FT_ULong tag = 0;
      FT_ULong length = 0;
      FT_Sfnt_Table_Info(face, index, &tag, &length);
      // A tag packs four characters with the first in the top byte: 0x66766172 gives "fvar". Short
      // names keep their padding, so the tests ask for "CFF " with a space.
      found.tables.push_back({char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)});
    }
    // The OS/2 table belongs to the face, so its value is copied out before FT_Done_Face frees it.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) found.weight_class = os2->usWeightClass;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return found;
}

/// The glyph advances HarfBuzz shapes for the text, with the given variations.
std::vector<hb_position_t> advances(const Bytes& bytes, const std::string& text, const std::string& variations) {
  // The blob borrows the vector's memory instead of copying it, so bytes has to outlive the blob,
  // face and font made here.
  hb_blob_t* blob =
      hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  if (!variations.empty()) {
    hb_variation_t variation;
    hb_variation_from_string(variations.c_str(), -1, &variation);
    hb_font_set_variations(font, &variation, 1);
  }
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  // With no feature list HarfBuzz applies its defaults, kerning and standard ligatures among them.
  // No scale is set on the font, so the advances come out in font units.
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<hb_position_t> found;
  for (unsigned at = 0; at < count; ++at) found.push_back(positions[at].x_advance);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return found;
}

TEST_F(Fonts, AVariableFamilyOffersEveryHundredWithinItsWeightAxis) {
  const auto weights = font_weights("Inter");
  ASSERT_TRUE(weights.ok()) << weights.error().message;
  EXPECT_EQ(weights.value(), (std::vector<unsigned>{100, 200, 300, 400, 500, 600, 700, 800, 900}));
  const auto mono = font_weights("DejaVu Sans Mono");
  ASSERT_TRUE(mono.ok());
  EXPECT_EQ(mono.value(), std::vector<unsigned>{400});
  const auto missing = font_weights("No Such Family");
  // An unknown family is an empty list here, not an error, unlike in font_file.
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing.value().empty());
}

TEST_F(Fonts, TheFileOfAVariableFaceIsAStaticInstanceShapingLikeTheVariation) {
  const auto made = font_file("Inter", 500, false);
  ASSERT_TRUE(made.ok()) << made.error().message;
  const auto found = inspect(made.value());
  EXPECT_EQ(found.faces, 1);
  // fvar holds the variation axes and gvar the outline changes along them; a static instance has
  // neither and keeps plain outlines in glyf.
  EXPECT_FALSE(found.has("fvar"));
  EXPECT_FALSE(found.has("gvar"));
  EXPECT_TRUE(found.has("glyf"));
  EXPECT_EQ(found.weight_class, 500u);
  // Kerning and features survive instancing, so shaping agrees with the variable face's.
  const std::string text = "AVATAR Typography office fi WAVE 0123";
  const auto original = testing::read_bytes(testing::inter_variable);
  EXPECT_EQ(advances(made.value(), text, ""), advances(original, text, "wght=500"));
  // Shows that the comparison above can fail: at weight 400 the same text gets other advances, so
  // equal ones really come from weight 500.
  EXPECT_NE(advances(made.value(), text, ""), advances(original, text, "wght=400"));
}

TEST_F(Fonts, InstancingHeldBytesPinsTheWeightAndRefusesWhatIsNoFont) {
  const auto original = testing::read_bytes(testing::inter_variable);
  const auto made = instance_font(original, 700);
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_FALSE(inspect(made.value()).has("fvar"));
  EXPECT_EQ(inspect(made.value()).weight_class, 700u);
  const std::string text = "Heading Weight";
  EXPECT_EQ(advances(made.value(), text, ""), advances(original, text, "wght=700"));

  // Bytes with no font signature fail, and so does a real font cut after 2000 bytes, which still
  // starts like a font but has lost its data.
  const Bytes garbage(4096, 0x5A);
  EXPECT_FALSE(instance_font(garbage, 500).ok());
  Bytes truncated(original.begin(), original.begin() + 2000);
  EXPECT_FALSE(instance_font(truncated, 500).ok());
}

TEST_F(Fonts, AFaceOfACollectionComesOutAsAFontOfItsOwn) {
  const auto made = font_file("Noto Sans CJK SC", 400, false);
  ASSERT_TRUE(made.ok()) << made.error().message;
  const auto& bytes = made.value();
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 4), "ttcf");
  // "ttcf" opens a collection and "OTTO" a single font with CFF outlines, so the face was taken
  // out and given its own header.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OTTO");
  const auto found = inspect(bytes);
  EXPECT_EQ(found.faces, 1);
  EXPECT_EQ(found.family, "Noto Sans CJK SC");
  EXPECT_TRUE(found.has("CFF "));
}

TEST_F(Fonts, RefusedFacesAndMissingFamiliesAreReportedWithTheirProblems) {
  // The fixture stored this face with fsType 2, so finding the family succeeds and embedding it is
  // what fails.
  const auto restricted = font_file("DejaVu Sans Mono", 400, false);
  ASSERT_FALSE(restricted.ok());
  EXPECT_EQ(
      restricted.error().message,
      words::say_with("messages.problems.fontPdf", {{"family", "DejaVu Sans Mono"}, {"problem", "its licence does not allow embedding"}}));
  const auto emoji = font_file("Noto Color Emoji", 400, false);
  ASSERT_FALSE(emoji.ok());
  EXPECT_NE(emoji.error().message.find("it has bitmaps only"), std::string::npos) << emoji.error().message;
  // fontconfig answers every request with some face; a family it does not have is still missing.
  const auto missing = font_file("No Such Family", 400, false);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, words::say_with("messages.problems.font", {{"family", "No Such Family"}}));
}

TEST_F(Fonts, EmbeddingBitsDecideWhetherAFaceMayBeEmbedded) {
  const auto mono = testing::read_bytes(testing::dejavu_mono);
  // Bit 0x0002 forbids embedding, 0x0008 allows it for editing, 0x0100 bars subsetting and 0x0200
  // permits bitmaps only. So 0x0204 fails for its bitmap bit, and 0x0202, with both refusing bits
  // set, reports the licence first.
  struct Case {
    std::uint16_t type;
    std::optional<std::string> problem;
  };
  for (const auto& [type, problem] : std::vector<Case>{{0, std::nullopt},
                                                       {2, "its licence does not allow embedding"},
                                                       {8, std::nullopt},
                                                       {0x0100, std::nullopt},
                                                       {0x0204, "it has bitmaps only"},
                                                       {0x0202, "its licence does not allow embedding"}}) {
    const auto patched = testing::with_fs_type(mono, type);
    const auto made = file::standalone(patched, 0, 400, false);
    if (problem) {
      ASSERT_FALSE(made.ok()) << type;
      EXPECT_EQ(made.error(), *problem);
    } else {
      ASSERT_TRUE(made.ok()) << type << ": " << made.error();
      // A plain single-font file without variations is handed back as it is.
      EXPECT_EQ(made.value(), patched);
    }
  }
}

TEST_F(Fonts, TheListHasEachFamilyOnceSortedWithItsKind) {
  const auto families = list_fonts();
  // Gives end() for a family that is not listed, so each lookup is asserted before its result is
  // dereferenced.
  auto find = [&](const std::string& name) {
    return std::find_if(families.begin(), families.end(), [&](const Family& f) { return f.family == name; });
  };
  // The interface font is listed apart by the page.
  EXPECT_EQ(system_family(), "Noto Sans CJK JP");
  EXPECT_EQ(find("Noto Sans CJK JP"), families.end());
  ASSERT_NE(find("Noto Sans CJK KR"), families.end());
  EXPECT_EQ(find("Noto Sans CJK KR")->kind, Kind::sans);
  ASSERT_NE(find("Inter"), families.end());
  // Neither its name nor its class or PANOSE type tells what Inter is.
  EXPECT_EQ(find("Inter")->kind, Kind::other);
  ASSERT_NE(find("DejaVu Sans Mono"), families.end());
  EXPECT_EQ(find("DejaVu Sans Mono")->kind, Kind::sans);
  EXPECT_TRUE(find("DejaVu Sans Mono")->is_monospace);
  EXPECT_FALSE(find("Inter")->is_monospace);
  ASSERT_NE(find("Noto Color Emoji"), families.end());
  EXPECT_EQ(find("Noto Color Emoji")->kind, Kind::symbol);
  EXPECT_EQ(std::count_if(families.begin(), families.end(), [](const Family& f) { return f.family == "Inter"; }), 1);
  // Order ignores case. The characters go through unsigned char because tolower is undefined for
  // negative values other than EOF.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end(), [](const Family& a, const Family& b) {
    auto lower = [](std::string s) {
      std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      return s;
    };
    return lower(a.family) < lower(b.family);
  }));
}

TEST(FontWeightHeader, TakesAWholeNumberUpTo65535ElseRegular) {
  struct Case {
    std::optional<std::string> text;
    unsigned weight;
  };
  // A leading plus is accepted, but a space, a minus or a fraction is not. 65535 is the largest
  // 16-bit value; 65536 falls back to 400 instead of wrapping to 0.
  for (const auto& [text, weight] : std::vector<Case>{{std::nullopt, 400},
                                                      {"500", 500},
                                                      {"+700", 700},
                                                      {"abc", 400},
                                                      {"", 400},
                                                      {" 500", 400},
                                                      {"-100", 400},
                                                      {"65535", 65535},
                                                      {"65536", 400},
                                                      {"5.5", 400}}) {
    EXPECT_EQ(weight_header(text), weight) << text.value_or("(absent)");
  }
}

}  // namespace
}  // namespace file::fonts
