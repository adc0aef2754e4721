/*
 * Converts file bytes to UTF-8 text and back in four encodings. `decode` chooses the encoding from
 * the bytes and returns its name along with the text, so that `encode` can write the text in the
 * same one. The UTF-8 reader `next_utf8` is shared by validation, the lossy conversion and both
 * non-UTF-8 encoders. The windows-1252 pair refuses the same bytes in both directions, so whatever
 * is encoded can be decoded again.
 */
#include "file/io/encoding.hh"

#include <algorithm>
#include <array>

namespace file::io::encoding {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes 0x80 to 0x9F of windows-1252; 0 marks the five bytes that have no character.
constexpr std::array<char32_t, 32> high_table = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

// The C0 controls other than tab, line feed, form feed and carriage return, and DEL: a file
// holding them is taken for binary, so the encoder must not produce them either.
bool is_refused_control(char32_t c) { return (c <= 0x1F && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0D) || c == 0x7F; }

// The character of one windows-1252 byte, or 0 when the decoder refuses the byte.
char32_t cp1252_char(std::uint8_t byte) {
  // An unassigned byte yields the table's 0, the same value as a refused control.
  if (byte >= 0x80 && byte <= 0x9F) return high_table[byte - 0x80];
  if (is_refused_control(byte)) return 0;
  return byte;
}

// The windows-1252 byte of a character, if it has one the decoder gives back.
std::optional<std::uint8_t> cp1252_byte(char32_t c) {
  if (c <= 0xFF) {
    // Code points 0x80 to 0x9F are controls, not the characters that windows-1252 places at those
    // bytes. The same line catches 0, which would otherwise match an empty slot in the search
    // below.
    if ((c >= 0x80 && c <= 0x9F) || is_refused_control(c)) return std::nullopt;
    return static_cast<std::uint8_t>(c);
  }
  const auto found = std::find(high_table.begin(), high_table.end(), c);
  if (found == high_table.end()) return std::nullopt;
  // The position in the table gives the byte: U+20AC is at 0 and becomes 0x80, U+2122 is at 25 and
  // becomes 0x99.
  return static_cast<std::uint8_t>(0x80 + (found - high_table.begin()));
}

// The leading byte carries the length and the top bits, each following byte six more: U+20AC
// becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads one UTF-8 character at `at` and moves past it; nothing on a malformed sequence.
template <typename Byte>
std::optional<char32_t> next_utf8(std::span<const Byte> bytes, std::size_t& at) {
  // `at` must lie inside the bytes, and it moves only on success; `for_each_char` relies on this
  // to step over a bad byte itself.
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;  // the smallest value of this length; anything less is an overlong form
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // Written as a subtraction from the size, which cannot wrap because `at` is below it.
  if (bytes.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[at + i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte & 0x3F);
  }
  // Refuses overlong forms (C0 80 would give 0, below 0x80), values beyond Unicode and surrogates,
  // which have no place in UTF-8.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

std::optional<std::string> decode_utf16(std::span<const std::uint8_t> bytes, bool is_little) {
  // Half a unit at the end makes the whole input malformed.
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t i) -> char32_t {
    const std::uint8_t first = bytes[2 * i];
    const std::uint8_t second = bytes[2 * i + 1];
    return is_little ? char32_t(first | (second << 8)) : char32_t((first << 8) | second);
  };
  const std::size_t units = bytes.size() / 2;
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    // A low surrogate is valid only after a high one, and those pairs are consumed together below.
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      const char32_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Each half brings ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    // A byte order mark at the start is converted like any other character, so it stays in the
    // text as U+FEFF.
    append_utf8(text, c);
  }
  return text;
}

std::optional<std::string> decode_cp1252(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    const char32_t c = cp1252_char(byte);
    if (c == 0) return std::nullopt;
    append_utf8(text, c);
  }
  return text;
}

// Calls `each` with every character of the text; a malformed sequence counts as U+FFFD.
template <typename Each>
std::optional<char32_t> for_each_char(std::string_view text, Each each) {
  const std::span<const char> bytes(text.data(), text.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto c = next_utf8(bytes, at);
    // Only one byte is skipped, so a broken sequence can count more than once: E2 82 followed by
    // "A" gives two U+FFFD and then "A".
    if (!c) ++at;
    // A false answer from `each` stops the walk, and the character it refused is returned.
    if (!each(c.value_or(0xFFFD))) return c.value_or(0xFFFD);
  }
  return std::nullopt;
}

Encoded encode_cp1252(std::string_view text) {
  Bytes out;
  out.reserve(text.size());
  const auto refused = for_each_char(text, [&](char32_t c) {
    const auto byte = cp1252_byte(c);
    if (byte) out.push_back(*byte);
    return byte.has_value();
  });
  // The first character without a byte ends the encoding and is reported as UTF-8; the bytes
  // gathered so far are dropped. Malformed input ends here too, as U+FFFD has no windows-1252
  // byte.
  if (refused) {
    std::string character;
    append_utf8(character, *refused);
    return Unencodable{character};
  }
  return out;
}

Encoded encode_utf16(std::string_view text, bool is_little) {
  Bytes out;
  out.reserve(text.size() * 2);
  const auto put = [&](char32_t unit) {
    const auto high = static_cast<std::uint8_t>(unit >> 8);
    const auto low = static_cast<std::uint8_t>(unit & 0xFF);
    out.push_back(is_little ? low : high);
    out.push_back(is_little ? high : low);
  };
  for_each_char(text, [&](char32_t c) {
    // Characters above 0xFFFF are split into a pair: U+1F600 leaves 0xF600, whose upper ten bits
    // give D83D and lower ten DE00.
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    return true;
  });
  // No byte order mark is added; one appears only if the text itself begins with U+FEFF.
  return out;
}

}  // namespace

std::optional<char32_t> next_char(std::string_view text, std::size_t& at) {
  return next_utf8(std::span<const char>(text.data(), text.size()), at);
}

void append_char(std::string& out, char32_t c) { append_utf8(out, c); }

bool is_utf8(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (!next_utf8(bytes, at)) return false;
  }
  return true;
}

std::string lossy_utf8(std::span<const std::uint8_t> bytes) {
  std::string text;
  for_each_char(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), [&](char32_t c) {
    append_utf8(text, c);
    return true;
  });
  return text;
}

std::optional<Decoded> decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 2) {
    const bool is_le = bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool is_be = bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (is_le || is_be) {
      auto text = decode_utf16(bytes, is_le);
      // After a byte order mark there is no fallback: malformed UTF-16 is refused, not tried as
      // windows-1252.
      if (!text) return std::nullopt;
      return Decoded{std::move(*text), is_le ? "utf-16le" : "utf-16be"};
    }
  }
  // UTF-8 has to be tried first, because most of its sequences would pass as windows-1252 as well:
  // C3 A9 is "é" here but would become "Ã©". A lone E9 fails here and is read as "é" below. Empty
  // input counts as UTF-8.
  if (is_utf8(bytes)) return Decoded{std::string(bytes.begin(), bytes.end()), "utf-8"};
  auto text = decode_cp1252(bytes);
  if (!text) return std::nullopt;
  return Decoded{std::move(*text), "windows-1252"};
}

bool is_known(std::string_view encoding) {
  return encoding == "utf-8" || encoding == "windows-1252" || encoding == "utf-16le" || encoding == "utf-16be";
}

Encoded encode(std::string_view text, std::string_view encoding) {
  if (encoding == "windows-1252") return encode_cp1252(text);
  if (encoding == "utf-16le") return encode_utf16(text, true);
  if (encoding == "utf-16be") return encode_utf16(text, false);
  // Copies the bytes unchanged and unchecked. Any name other than the three above ends up here, so
  // `is_known` is the way to tell an unknown encoding beforehand.
  return Bytes(text.begin(), text.end());
}

}  // namespace file::io::encoding
