/*
 * Sorts a face into a menu category by a chain of rules in which the first hit wins. `kind_of`
 * opens the face with a FreeType library of its own and `classify` applies the rules: symbol
 * encodings and bitmap glyphs first, then words in the family name, then the class and PANOSE
 * bytes of the OS/2 table.
 */
#include "file/fonts/kind.hh"

#include <sstream>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace file::fonts {

namespace {

constexpr FT_ULong tag(char a, char b, char c, char d) {
  return (FT_ULong(std::uint8_t(a)) << 24) | (FT_ULong(std::uint8_t(b)) << 16) | (FT_ULong(std::uint8_t(c)) << 8) |
         FT_ULong(std::uint8_t(d));
}

bool has_table(FT_Face face, FT_ULong name) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, name, 0, nullptr, &length) == 0 && length > 0;
}

// Compares whole, case-sensitive words split at white space: "Sans" is found in "Noto Sans Mono"
// but not in "Sansita".
bool has_word(const std::string& family, const std::string& word) {
  std::istringstream words(family);
  std::string part;
  while (words >> part) {
    if (part == word) return true;
  }
  return false;
}

Kind classify(FT_Face face, const std::string& family) {
  for (FT_Int map = 0; map < face->num_charmaps; ++map) {
    // Platform 3 with encoding 0 is the Microsoft symbol encoding.
    if (face->charmaps[map]->platform_id == 3 && face->charmaps[map]->encoding_id == 0) return Kind::symbol;
  }
  if (has_table(face, tag('C', 'B', 'D', 'T')) || has_table(face, tag('s', 'b', 'i', 'x'))) return Kind::symbol;
  FT_ULong length = 0;
  const FT_ULong os2 = tag('O', 'S', '/', '2');
  // The PANOSE bytes end at offset 42, so a shorter table cannot be read by the rules below.
  if (FT_Load_Sfnt_Table(face, os2, 0, nullptr, &length) != 0 || length < 42) return Kind::other;
  std::vector<FT_Byte> table(length);
  if (FT_Load_Sfnt_Table(face, os2, 0, table.data(), &length) != 0) return Kind::other;
  // The high byte of the 16-bit family class; the subclass in the next byte is not used.
  const int family_class = table[30];
  const int panose_family = table[32];
  const int panose_serif = table[33];
  if (family_class == 12 || panose_family == 5) return Kind::symbol;
  // Tested before "Serif" so that a name ending in "Sans Serif" comes out as sans.
  if (has_word(family, "Sans")) return Kind::sans;
  if (has_word(family, "Serif")) return Kind::serif;
  if ((family_class >= 1 && family_class <= 7) || has_word(family, "Roman")) return Kind::serif;
  if (family_class == 8) return Kind::sans;
  if (family_class != 0) return Kind::other;
  // The serif byte has the meaning used below only in PANOSE family 2, Latin text.
  if (panose_family != 2) return Kind::other;
  if (panose_serif >= 2 && panose_serif <= 10) return Kind::serif;
  if (panose_serif >= 11 && panose_serif <= 15) return Kind::sans;
  return Kind::other;
}

}  // namespace

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::serif: return "serif";
    case Kind::sans: return "sans";
    case Kind::symbol: return "symbol";
    case Kind::other: break;
  }
  return "other";
}

Kind kind_of(const std::string& path, unsigned index, const std::string& family) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return Kind::other;
  FT_Face face = nullptr;
  Kind kind = Kind::other;
  // FreeType maps the file; only the tables the rules read are loaded.
  if (FT_New_Face(library, path.c_str(), FT_Long(index), &face) == 0) {
    kind = classify(face, family);
    // The face goes before the library that owns it.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return kind;
}

}  // namespace file::fonts
