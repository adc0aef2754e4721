/*
 * Turns one face of a font file into a font that stands alone. `standalone` opens the face with
 * FreeType, refuses what cannot be embedded, and then picks a path: a bare static font is returned
 * as it came, a static face in any other container is rebuilt table by table by `rewrite`, and a
 * variable face goes to HarfBuzz in `instance`, after `rewrite` if it is not already a bare font.
 * The weight-axis queries share the same `Face` wrapper but read only the variation data.
 */
#include "file/fonts/file.hh"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>

namespace file::fonts::file {

namespace {

// Packs four characters big-endian, as OpenType stores tags: "wght" gives 0x77676874. The array
// length of five counts the closing NUL, so a name of another length does not compile.
constexpr FT_ULong tag_of(const char (&name)[5]) {
  return (FT_ULong(std::uint8_t(name[0])) << 24) | (FT_ULong(std::uint8_t(name[1])) << 16) | (FT_ULong(std::uint8_t(name[2])) << 8) |
         FT_ULong(std::uint8_t(name[3]));
}

std::uint32_t read32(const std::uint8_t* at) {
  return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

// Overwrites two bytes that must already exist in `out`; bits above the low sixteen are dropped.
void put16(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = std::uint8_t(value >> 8);
  out[at + 1] = std::uint8_t(value);
}

void put32(Bytes& out, std::size_t at, std::uint32_t value) {
  put16(out, at, value >> 16);
  put16(out, at + 2, value & 0xFFFF);
}

// Adds the data up as big-endian 32-bit words, wrapping on overflow, with a short last word filled
// out by zeros. The five bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
std::uint32_t checksum(const std::uint8_t* data, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < length; at += 4) {
    std::array<std::uint8_t, 4> word{};
    std::memcpy(word.data(), data + at, std::min<std::size_t>(4, length - at));
    sum += read32(word.data());
  }
  return sum;
}

std::string freetype_problem(FT_Error code) {
  if (const char* text = FT_Error_String(code)) return std::string("the font could not be read: ") + text;
  return "the font could not be read (FreeType error " + std::to_string(code) + ")";
}

struct Library {
  FT_Library handle = nullptr;
  Library() { FT_Init_FreeType(&handle); }
  ~Library() {
    if (handle) FT_Done_FreeType(handle);
  }
  // A copy would release the same handle a second time.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

/// A FreeType face with its own library, since libraries are not shared between threads.
class Face {
public:
  Face(const Bytes& bytes, unsigned index) {
    if (!library_.handle) {
      error_ = FT_Err_Out_Of_Memory;
      return;
    }
    // FreeType reads from the caller's buffer without copying it, so the bytes must outlive this
    // object.
    error_ = FT_New_Memory_Face(library_.handle, bytes.data(), FT_Long(bytes.size()), FT_Long(index), &face_);
  }
  Face(const std::string& path, unsigned index) {
    if (!library_.handle) {
      error_ = FT_Err_Out_Of_Memory;
      return;
    }
    // FreeType maps the file rather than reading it whole.
    error_ = FT_New_Face(library_.handle, path.c_str(), FT_Long(index), &face_);
  }
  ~Face() {
    // This body runs before `library_` is destroyed, which is the order needed: the face belongs
    // to that library.
    if (face_) FT_Done_Face(face_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  FT_Error error() const { return error_; }
  FT_Face get() const { return face_; }
  FT_Library library() const { return library_.handle; }

  /// The length of a table, 0 when the face has none.
  FT_ULong length(FT_ULong tag) const {
    FT_ULong length = 0;
    // With no buffer and a length of zero, FreeType only reports the table's size.
    if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) != 0) return 0;
    return length;
  }
  bool has(FT_ULong tag) const { return length(tag) > 0; }
  /// A table's bytes, empty when the face has none.
  Bytes table(FT_ULong tag) const {
    FT_ULong size = length(tag);
    Bytes data(size);
    if (size == 0 || FT_Load_Sfnt_Table(face_, tag, 0, data.data(), &size) != 0) return {};
    return data;
  }

private:
  Library library_;
  FT_Face face_ = nullptr;
  FT_Error error_ = 0;
};

std::optional<WeightRange> weight_axis_of(const Face& face) {
  if (face.error() != 0 || !FT_HAS_MULTIPLE_MASTERS(face.get())) return std::nullopt;
  FT_MM_Var* variations = nullptr;
  if (FT_Get_MM_Var(face.get(), &variations) != 0) return std::nullopt;
  std::optional<WeightRange> range;
  for (FT_UInt axis = 0; axis < variations->num_axis; ++axis) {
    if (variations->axis[axis].tag == tag_of("wght")) {
      // Axis limits are 16.16 fixed-point numbers: a stored 26,214,400 is 400.
      range = WeightRange{variations->axis[axis].minimum / 65536.0, variations->axis[axis].maximum / 65536.0};
      break;
    }
  }
  // The description was allocated through the face's library and has to be freed through the same
  // one, on the path that found an axis as well as the one that did not.
  FT_Done_MM_Var(face.library(), variations);
  return range;
}

/// Writes every table of the face as a single-font OpenType file.
error::Result<Bytes, Problem> rewrite(const Face& face) {
  struct Table {
    FT_ULong tag;
    Bytes data;
  };
  std::vector<Table> tables;
  FT_ULong count = 0;
  FT_ULong unused = 0;
  // Without a tag pointer the call only delivers the number of tables.
  if (FT_Sfnt_Table_Info(face.get(), 0, nullptr, &count) != 0 || count == 0) {
    return Problem("its tables could not be read");
  }
  for (FT_UInt index = 0; index < count; ++index) {
    FT_ULong tag = 0;
    if (FT_Sfnt_Table_Info(face.get(), index, &tag, &unused) != 0) return Problem("its tables could not be read");
    Bytes data = face.table(tag);
    // An empty result stands for a failed read too, so a table of length zero also ends the
    // rewrite.
    if (data.empty()) return Problem("its tables could not be read");
    tables.push_back({tag, std::move(data)});
  }
  // The table directory must be in ascending tag order, as readers may search it by halves.
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

  const auto tables_count = static_cast<std::uint32_t>(tables.size());
  // The selector is the base-2 logarithm of the table count, rounded down. Ten tables give
  // selector 3, range 16 << 3 = 128 and a remainder of 160 - 128 = 32, the three search fields of
  // the header.
  std::uint32_t selector = 0;
  while ((2u << selector) <= tables_count) ++selector;
  const std::uint32_t range = 16u << selector;
  const bool cff = std::any_of(tables.begin(), tables.end(), [](const Table& t) { return t.tag == tag_of("CFF "); });

  // Room for the 12-byte header and one 16-byte record per table; the table data is appended
  // behind it, so with ten tables the first one starts at 172.
  Bytes out(12 + 16 * tables.size());
  put32(out, 0, cff ? tag_of("OTTO") : 0x00010000);
  put16(out, 4, tables_count);
  put16(out, 6, range);
  put16(out, 8, selector);
  put16(out, 10, tables_count * 16 - range);
  std::size_t head_at = 0;
  for (std::size_t index = 0; index < tables.size(); ++index) {
    auto& table = tables[index];
    // Bytes 8 to 11 of `head` hold the whole-file checksum adjustment. They must be zero while the
    // table's own checksum and the file's are computed.
    if (table.tag == tag_of("head") && table.data.size() >= 12) std::fill_n(table.data.begin() + 8, 4, 0);
    const std::size_t record = 12 + 16 * index;
    if (table.tag == tag_of("head")) head_at = out.size();
    put32(out, record, std::uint32_t(table.tag));
    put32(out, record + 4, checksum(table.data.data(), table.data.size()));
    put32(out, record + 8, std::uint32_t(out.size()));
    // The record keeps the true length; the zeros that bring the next table to a multiple of four
    // are not counted.
    put32(out, record + 12, std::uint32_t(table.data.size()));
    out.insert(out.end(), table.data.begin(), table.data.end());
    out.resize((out.size() + 3) & ~std::size_t(3), 0);
  }
  // The adjustment makes the finished file sum to the constant, so it comes last, once every
  // record and table is in place. A zero `head_at` means no `head`, as table data never starts at
  // offset 0.
  if (head_at != 0) put32(out, head_at + 8, 0xB1B0AFBAu - checksum(out.data(), out.size()));
  return out;
}

struct HbBlob {
  hb_blob_t* blob;
  ~HbBlob() { hb_blob_destroy(blob); }
};
struct HbFace {
  hb_face_t* face;
  ~HbFace() { hb_face_destroy(face); }
};
struct HbInput {
  hb_subset_input_t* input;
  ~HbInput() { hb_subset_input_destroy(input); }
};

// HarfBuzz answers for an absent table with an empty blob, so the length alone decides.
bool hb_has(hb_face_t* face, const char (&name)[5]) {
  HbBlob table{hb_face_reference_table(face, hb_tag_t(tag_of(name)))};
  return hb_blob_get_length(table.blob) > 0;
}

/// Pins every axis of a single-font file, keeping all glyphs, features and names.
error::Result<Bytes, Problem> instance(const Bytes& plain, unsigned weight, bool italic) {
  // The blob refers to `plain` without copying it; `plain` has to stay alive and unchanged until
  // the subset is done.
  HbBlob blob{
      hb_blob_create(reinterpret_cast<const char*>(plain.data()), unsigned(plain.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr)};
  HbFace face{hb_face_create(blob.blob, 0)};
  if (hb_has(face.face, "CFF2")) return Problem("its CFF2 outlines cannot be instanced");
  const unsigned count = hb_ot_var_get_axis_count(face.face);
  if (count == 0) return Problem("its variations could not be read");
  std::vector<hb_ot_var_axis_info_t> axes(count);
  // Goes in as the capacity of `axes` and comes out as the number filled in.
  unsigned got = count;
  hb_ot_var_get_axis_infos(face.face, 0, &got, axes.data());
  axes.resize(got);

  HbInput input{hb_subset_input_create_or_fail()};
  if (!input.input) return Problem("the variations could not be applied");
  // The default sets keep a few features and names only; an instance keeps everything.
  for (auto set : {HB_SUBSET_SETS_UNICODE, HB_SUBSET_SETS_GLYPH_INDEX, HB_SUBSET_SETS_NAME_ID, HB_SUBSET_SETS_NAME_LANG_ID,
                   HB_SUBSET_SETS_LAYOUT_FEATURE_TAG, HB_SUBSET_SETS_LAYOUT_SCRIPT_TAG}) {
    hb_set_t* members = hb_subset_input_set(input.input, set);
    // Clearing and then inverting leaves a set that contains everything.
    hb_set_clear(members);
    hb_set_invert(members);
  }
  hb_subset_input_set_flags(input.input, HB_SUBSET_FLAGS_NOTDEF_OUTLINE | HB_SUBSET_FLAGS_GLYPH_NAMES | HB_SUBSET_FLAGS_NAME_LEGACY |
                                             HB_SUBSET_FLAGS_NO_PRUNE_UNICODE_RANGES);
  for (const auto& axis : axes) {
    // An axis not named below stays at its default. The clamp then brings requests into range:
    // weight 1000 on an axis from 100 to 900 is pinned at 900.
    float value = axis.default_value;
    if (axis.tag == tag_of("wght")) value = float(weight);
    if (axis.tag == tag_of("ital") && italic) value = 1;
    // Negative `slnt` angles lean to the right, so the minimum is the strongest forward slant: -10
    // on an axis from -10 to 0.
    if (axis.tag == tag_of("slnt") && italic) value = axis.min_value;
    if (axis.tag == tag_of("opsz")) value = 11;
    // A malformed axis whose minimum lies above its maximum keeps its default.
    if (axis.min_value <= axis.max_value) value = std::clamp(value, axis.min_value, axis.max_value);
    if (!hb_subset_input_pin_axis_location(input.input, face.face, axis.tag, value)) {
      return Problem("the variations could not be applied");
    }
  }
  HbFace result{hb_subset_or_fail(face.face, input.input)};
  if (!result.face) return Problem("the variations could not be applied");
  // The instancer can hand back a face that is still variable, or empty: never a usable instance.
  if (hb_has(result.face, "fvar") || hb_has(result.face, "gvar") || hb_has(result.face, "CFF2") ||
      hb_face_get_glyph_count(result.face) == 0) {
    return Problem("the variations could not be applied");
  }
  HbBlob out{hb_face_reference_blob(result.face)};
  unsigned length = 0;
  const char* data = hb_blob_get_data(out.blob, &length);
  if (!data || length == 0) return Problem("the variations could not be applied");
  // Copied out because the data belongs to the blob, which is released on return.
  return Bytes(data, data + length);
}

// True for a file that is itself one font, judged by its first four bytes. A collection starts
// with another tag and so takes the `rewrite` path, even for its face 0.
bool is_plain(const Bytes& bytes, unsigned index) {
  if (index != 0 || bytes.size() < 12) return false;
  const auto version = read32(bytes.data());
  return version == 0x00010000 || version == tag_of("OTTO") || version == tag_of("true");
}

}  // namespace

// The temporary `Face` lives until the call has returned, and the result holds plain numbers only.
std::optional<WeightRange> weight_axis(const Bytes& bytes, unsigned index) { return weight_axis_of(Face(bytes, index)); }

std::optional<WeightRange> weight_axis(const std::string& path, unsigned index) { return weight_axis_of(Face(path, index)); }

error::Result<Bytes, Problem> standalone(const Bytes& bytes, unsigned index, unsigned weight, bool italic) {
  Face face(bytes, index);
  if (face.error() != 0) return freetype_problem(face.error());

  const Bytes os2 = face.table(tag_of("OS/2"));
  // The embedding permissions are the 16-bit field at offset 8, so at least ten bytes are needed;
  // a face without them is not refused on this ground.
  if (os2.size() > 9) {
    const unsigned type = (unsigned(os2[8]) << 8) | os2[9];
    // The low four bits state the basic permission: 2 is restricted and is refused, while 0, 4 and
    // 8 go on.
    if ((type & 0xF) == 2) return Problem("its licence does not allow embedding");
    if (type & 0x0200) return Problem("it has bitmaps only");
  }
  if (face.has(tag_of("sbix")) || face.has(tag_of("CBDT"))) return Problem("it has bitmaps only");
  if (!face.has(tag_of("glyf")) && !face.has(tag_of("CFF ")) && !face.has(tag_of("CFF2"))) {
    return Problem("it has no outlines");
  }
  const bool plain = is_plain(bytes, index);
  if (face.has(tag_of("fvar"))) {
    if (plain) return instance(bytes, weight, italic);
    // `instance` opens face 0 of what it is given, so a face from a collection has to be separated
    // first.
    auto single = rewrite(face);
    if (!single) return single.error();
    return instance(single.value(), weight, italic);
  }
  if (plain) return bytes;
  return rewrite(face);
}

}  // namespace file::fonts::file
