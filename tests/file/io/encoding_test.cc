/*
 * Checks that bytes decode to UTF-8 text with the right encoding name, and that text encodes to
 * the right bytes or names the character that cannot be held. Python's cp1252 codec and iconv, run
 * through a shell, act as outside oracles, so both must be installed; hand-made tables cover
 * marks, malformed input and surrogates. The encoder has to refuse windows-1252 output that the
 * decoder would reject as binary, so the two must change together.
 */
#include "file/io/encoding.hh"

#include <cstdio>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using file::io::encoding::decode;
using file::io::encoding::encode;
using file::io::encoding::Unencodable;
using Bytes = std::vector<std::uint8_t>;

// Runs a command and returns what it printed.
std::string run(const std::string& command) {
  // Stays empty if the pipe cannot be opened, and a program the shell cannot find prints nothing
  // here either, so callers check the output before using it.
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  while (const std::size_t count = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, count);
  ::pclose(pipe);
  return output;
}

// Reads "key value" lines, value -1 standing for the codec's refusal.
std::map<long, long> table_of(const std::string& output) {
  // A repeated key keeps its last value, and reading stops at the first pair that is not two
  // numbers.
  std::map<long, long> table;
  std::istringstream lines(output);
  long key = 0;
  long value = 0;
  while (lines >> key >> value) table[key] = value;
  return table;
}

// For U+1F600 the offset past 0x10000 is 0xF600. Its upper ten bits, 0x3D, give the high surrogate
// 0xD83D, and its lower ten, 0x200, give 0xDC00 + 0x200 = 0xDE00. After the mark FF FE the
// little-endian bytes are 3D D8 00 DE. Smaller code points take one unit, and "?" stands for one
// the decoder refuses.
std::string utf8(char32_t c) {
  // Build through the UTF-16 decoder, so the helper does not share the encoder under test.
  const Bytes units = c >= 0x10000 ? Bytes{0xFF,
                                           0xFE,
                                           std::uint8_t((0xD800 + ((c - 0x10000) >> 10)) & 0xFF),
                                           std::uint8_t((0xD800 + ((c - 0x10000) >> 10)) >> 8),
                                           std::uint8_t((0xDC00 + ((c - 0x10000) & 0x3FF)) & 0xFF),
                                           std::uint8_t((0xDC00 + ((c - 0x10000) & 0x3FF)) >> 8)}
                                   : Bytes{0xFF, 0xFE, std::uint8_t(c & 0xFF), std::uint8_t(c >> 8)};
  auto decoded = decode(units);
  return decoded ? decoded->text.substr(3) : "?";  // past the mark U+FEFF
}

// The controls a windows-1252 file may not hold: it would be binary, not text.
bool is_refused_control(long c) { return (c <= 0x1F && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0D) || c == 0x7F; }

TEST(Cp1252, DecodesEveryByteAsPythonsCodecDoes) {
  const auto oracle =
      table_of(run("python3 -c \"\nfor b in range(256):\n  try: print(b, ord(bytes([b]).decode('cp1252')))\n"
                   "  except UnicodeDecodeError: print(b, -1)\""));
  ASSERT_EQ(oracle.size(), 256u) << "python3 with its cp1252 codec is needed as the oracle";
  for (int byte = 0; byte < 256; ++byte) {
    // Two bytes of 0xFF first: never UTF-8 and never a byte-order mark, so windows-1252 decides.
    const auto decoded = decode(Bytes{0xFF, 0xFF, std::uint8_t(byte)});
    // Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined, which the oracle reports as
    // -1; these must be refused along with the controls.
    const long expected = oracle.at(byte);
    if (expected < 0 || is_refused_control(byte)) {
      EXPECT_FALSE(decoded) << "byte " << byte;
    } else {
      ASSERT_TRUE(decoded) << "byte " << byte;
      EXPECT_EQ(decoded->encoding, "windows-1252");
      EXPECT_EQ(decoded->text, "\u00FF\u00FF" + utf8(char32_t(expected))) << "byte " << byte;
    }
  }
}

TEST(Cp1252, EncodesAsPythonsCodecDoes) {
  // Every code point up to U+00FF and every character of the 0x80-0x9F row of the table.
  const auto oracle =
      table_of(run("python3 -c \"\n"
                   "cs = list(range(256)) + [ord(bytes([b]).decode('cp1252', 'ignore') or '\\0') for b in range(0x80, 0xA0)]\n"
                   "for c in cs:\n  try: print(c, chr(c).encode('cp1252')[0])\n  except UnicodeEncodeError: print(c, -1)\""));
  // The row 0x80-0x9F has 32 bytes, 5 of them undefined, leaving 27 characters, all above U+00FF.
  // An undefined byte decodes to nothing and is listed as U+0000, which is a key already, so the
  // map has 256 + 27 entries.
  ASSERT_GE(oracle.size(), 256u + 27u) << "python3 with its cp1252 codec is needed as the oracle";
  for (const auto& [c, byte] : oracle) {
    const auto encoded = encode(utf8(char32_t(c)), "windows-1252");
    // U+0080 to U+009F are refused although most of the bytes 0x80 to 0x9F have a meaning: byte
    // 0x80 is the euro sign, not U+0080.
    if (byte < 0 || is_refused_control(c)) {
      ASSERT_TRUE(std::holds_alternative<Unencodable>(encoded)) << "U+" << std::hex << c;
      EXPECT_EQ(std::get<Unencodable>(encoded).character, utf8(char32_t(c)));
    } else {
      ASSERT_TRUE(std::holds_alternative<Bytes>(encoded)) << "U+" << std::hex << c;
      EXPECT_EQ(std::get<Bytes>(encoded), Bytes{std::uint8_t(byte)}) << "U+" << std::hex << c;
    }
  }
}

TEST(Cp1252, RefusesWhatWouldNotReopen) {
  // A vertical tab saved beside a byte above 0x7F would make a file that opens as "notText".
  const auto encoded = encode("caf\u00E9\v", "windows-1252");
  ASSERT_TRUE(std::holds_alternative<Unencodable>(encoded));
  EXPECT_EQ(std::get<Unencodable>(encoded).character, "\v");
  for (const char* text : {"\u00C4rger \u20AC\t\r\n\f", "\u0160\u017E \u0178 \u2122"}) {
    const auto bytes = std::get<Bytes>(encode(text, "windows-1252"));
    const auto reopened = decode(bytes);
    ASSERT_TRUE(reopened) << text;
    EXPECT_EQ(reopened->text, text);
  }
}

struct DecodeCase {
  const char* name;
  Bytes bytes;
  std::optional<std::string> text;  // none: refused
  const char* encoding;
};

TEST(TextDecode, FollowsByteOrderMarksThenUtf8ThenCp1252) {
  // C0 80 and ED A0 80 are patterns strict UTF-8 forbids, so they fall through to windows-1252 and
  // come out as letters and signs. Bytes after a UTF-16 mark get no such second chance: an odd
  // length or a lone surrogate is refused. The text with a NUL passes its length, 4, and its
  // literal is split because b would be read as part of the hex escape.
  const DecodeCase cases[] = {
      {"empty file", {}, "", "utf-8"},
      {"single 0xFF", {0xFF}, "\u00FF", "windows-1252"},
      {"UTF-8 with its mark", {0xEF, 0xBB, 0xBF, 'h', 'i'}, "\uFEFFhi", "utf-8"},
      {"NUL and escape are fine in UTF-8",
       {'a', 0x00, 0x1B, 'b'},
       std::string("a\0\x1B"
                   "b",
                   4),
       "utf-8"},
      {"escape with 0xE9", {'a', 0x1B, 0xE9}, std::nullopt, ""},
      {"undefined 0x81", {'a', 0x81}, std::nullopt, ""},
      {"Aerger in windows-1252", {0xC4, 0x72, 0x67, 0x65, 0x72}, "\u00C4rger", "windows-1252"},
      {"overlong UTF-8 is not UTF-8", {0xC0, 0x80}, "\u00C0\u20AC", "windows-1252"},
      {"UTF-8 surrogate is not UTF-8", {0xED, 0xA0, 0x80}, "\u00ED\u00A0\u20AC", "windows-1252"},
      {"UTF-16LE",
       {0xFF, 0xFE, 0x41, 0x00},
       "\uFEFF"
       "A",
       "utf-16le"},
      {"UTF-16BE",
       {0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC},
       "\uFEFF"
       "A\u20AC",
       "utf-16be"},
      {"UTF-16 mark alone", {0xFF, 0xFE}, "\uFEFF", "utf-16le"},
      {"UTF-16 odd length", {0xFF, 0xFE, 0x41}, std::nullopt, ""},
      {"UTF-16 lone high surrogate", {0xFE, 0xFF, 0xD8, 0x00}, std::nullopt, ""},
      {"UTF-16 lone low surrogate", {0xFF, 0xFE, 0x00, 0xDC, 0x41, 0x00}, std::nullopt, ""},
      {"UTF-16 high surrogate before a letter", {0xFE, 0xFF, 0xD8, 0x3D, 0x00, 0x41}, std::nullopt, ""},
      {"UTF-16 surrogate pair", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, "\uFEFF\U0001F600", "utf-16le"},
  };
  for (const auto& c : cases) {
    const auto decoded = decode(c.bytes);
    if (!c.text) {
      EXPECT_FALSE(decoded) << c.name;
      // There is no text to compare, and reading *c.text below would be undefined.
      continue;
    }
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_EQ(decoded->text, *c.text) << c.name;
    EXPECT_EQ(decoded->encoding, c.encoding) << c.name;
  }
}

struct EncodeCase {
  const char* name;
  std::string text;
  const char* encoding;
  std::variant<Bytes, std::string> result;  // bytes, or the refused character
};

TEST(TextEncode, WritesEachEncodingWithoutAddingMarks) {
  // U+0085 is refused although byte 0x85 exists, since that byte means another character. The mark
  // is refused in windows-1252 and kept in the Unicode encodings, where it comes from the text and
  // not from the encoder. encode takes an unknown name as UTF-8, whereas write_file refuses such
  // names.
  const EncodeCase cases[] = {
      {"euro in windows-1252", "\u20AC", "windows-1252", Bytes{0x80}},
      {"C1 control U+0085", "a\u0085", "windows-1252", std::string("\u0085")},
      {"emoji in windows-1252", "\U0001F600", "windows-1252", std::string("\U0001F600")},
      {"mark in windows-1252", "\uFEFFtext", "windows-1252", std::string("\uFEFF")},
      {"emoji in UTF-16BE", "\U0001F600", "utf-16be", Bytes{0xD8, 0x3D, 0xDE, 0x00}},
      {"emoji in UTF-16LE", "\U0001F600", "utf-16le", Bytes{0x3D, 0xD8, 0x00, 0xDE}},
      {"no mark added", "A", "utf-16le", Bytes{0x41, 0x00}},
      {"the text's own mark",
       "\uFEFF"
       "A",
       "utf-16be", Bytes{0xFE, 0xFF, 0x00, 0x41}},
      {"UTF-8 keeps the mark", "\uFEFFhi", "utf-8", Bytes{0xEF, 0xBB, 0xBF, 'h', 'i'}},
      {"unknown names mean UTF-8", "\u00E9", "latin-9", Bytes{0xC3, 0xA9}},
  };
  for (const auto& c : cases) {
    const auto encoded = encode(c.text, c.encoding);
    if (const auto* bytes = std::get_if<Bytes>(&c.result)) {
      ASSERT_TRUE(std::holds_alternative<Bytes>(encoded)) << c.name;
      EXPECT_EQ(std::get<Bytes>(encoded), *bytes) << c.name;
    } else {
      ASSERT_TRUE(std::holds_alternative<Unencodable>(encoded)) << c.name;
      EXPECT_EQ(std::get<Unencodable>(encoded).character, std::get<std::string>(c.result)) << c.name;
    }
  }
}

TEST(TextEncode, Utf16MatchesIconv) {
  const std::string text = "\uFEFFh\u00E9llo \u20AC \U0001F600\n";
  for (const auto& [name, iconv_name] : {std::pair{"utf-16le", "UTF-16LE"}, std::pair{"utf-16be", "UTF-16BE"}}) {
    // The octal escapes spell the same text as UTF-8: \357\273\277 is EF BB BF, the mark. Naming
    // the byte order makes iconv add no mark of its own, so the one in the output comes from the
    // input.
    const std::string expected = run("printf '" + std::string("\\357\\273\\277h\\303\\251llo \\342\\202\\254 \\360\\237\\230\\200\\n") +
                                     "' | iconv -f UTF-8 -t " + iconv_name);
    ASSERT_FALSE(expected.empty()) << "iconv is needed as the oracle";
    const auto bytes = std::get<Bytes>(encode(text, name));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << name;
    const auto reopened = decode(bytes);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->text, text);
    EXPECT_EQ(reopened->encoding, name);
  }
}

}  // namespace
