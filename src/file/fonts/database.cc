/*
 * Asks fontconfig two kinds of question: which faces exist, and which single face best answers a
 * request. The listing is filled once by `gather` and then shared read-only, while
 * `matched_family` and `match` run a fresh match on each call. Both prepare the pattern the same
 * way, since fontconfig expects the configuration's substitutions and then the defaults before
 * `FcFontMatch`. Strings read from a pattern belong to it, so they are copied before the pattern
 * or set is destroyed.
 */
#include "file/fonts/database.hh"

#include <algorithm>
#include <memory>
#include <mutex>
#include <tuple>

#include <fontconfig/fontconfig.h>

namespace file::fonts {

namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Walks the family values by position until fontconfig has no further one, so a face with several
// names gives several entries, in the pattern's order.
std::vector<std::string> families_of(FcPattern* pattern) {
  std::vector<std::string> families;
  FcChar8* name = nullptr;
  for (int at = 0; FcPatternGetString(pattern, FC_FAMILY, at, &name) == FcResultMatch; ++at) {
    families.emplace_back(reinterpret_cast<const char*>(name));
  }
  return families;
}

// A missing slant leaves the roman default in place; any other value, oblique included, counts as
// italic.
bool is_italic(FcPattern* pattern) {
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  return slant != FC_SLANT_ROMAN;
}

std::vector<Face> gather() {
  std::vector<Face> faces;
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return faces;
  Pattern all(FcPatternCreate());
  std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_SLANT, FC_WEIGHT, FC_SPACING, FC_FILE, FC_INDEX, nullptr), FcObjectSetDestroy);
  // The empty pattern puts no condition on the listing, and the object set decides which
  // properties come back: a property read below has to be named there too.
  std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> set(FcFontList(config, all.get(), objects.get()), FcFontSetDestroy);
  if (!set) return faces;
  for (int at = 0; at < set->nfont; ++at) {
    FcPattern* pattern = set->fonts[at];
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    // Named instances of a variable face (index above 16 bits) are the same face again.
    if ((index >> 16) != 0) continue;
    Face face;
    face.families = families_of(pattern);
    // `list_fonts` takes the first family without checking, so a face with none must not get in.
    if (face.families.empty()) continue;
    face.file = reinterpret_cast<const char*>(file);
    face.index = unsigned(index & 0xFFFF);
    face.italic = is_italic(pattern);
    double weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch) {
      face.weight = FcWeightToOpenTypeDouble(weight);
    }
    // The test below is a threshold: character-cell spacing (110) lies above mono (100) and
    // counts, dual width (90) does not.
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
    face.is_monospace = spacing >= FC_MONO;
    faces.push_back(std::move(face));
  }
  std::stable_sort(faces.begin(), faces.end(),
                   [](const Face& a, const Face& b) { return std::tie(a.file, a.index) < std::tie(b.file, b.index); });
  return faces;
}

}  // namespace

const std::vector<Face>& database() {
  static std::once_flag once;
  static std::vector<Face> faces;
  std::call_once(once, [] { faces = gather(); });
  return faces;
}

std::optional<std::string> matched_family(const char* name) {
  Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name)));
  FcConfig* config = FcConfigGetCurrent();
  if (!pattern || !config || !FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return std::nullopt;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config, pattern.get(), &result));
  if (!found || result != FcResultMatch) return std::nullopt;
  const auto families = families_of(found.get());
  if (families.empty()) return std::nullopt;
  return families.front();
}

std::optional<Match> match(const std::string& family, unsigned weight, bool italic) {
  // The request is built value by value: a family name is never parsed as pattern text.
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fontconfig has a weight scale of its own: an OpenType 700 becomes its bold, 200.
  FcPatternAddDouble(pattern.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(double(weight)));
  FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfig* config = FcConfigGetCurrent();
  if (!config || !FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return std::nullopt;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config, pattern.get(), &result));
  if (!found || result != FcResultMatch) return std::nullopt;
  const auto families = families_of(found.get());
  // Any listed name will do and case is ignored, so asking by a face's second name succeeds, while
  // a substitute chosen for an uninstalled family is turned down.
  const bool listed = std::any_of(families.begin(), families.end(), [&](const std::string& name) {
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name.c_str()), reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
  });
  if (!listed) return std::nullopt;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
  return Match{reinterpret_cast<const char*>(file), unsigned(index & 0xFFFF), is_italic(found.get())};
}

}  // namespace file::fonts
