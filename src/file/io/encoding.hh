// Reading the bytes of a text file in its encoding, and writing text back in it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace file::io::encoding {

/// A decoded file: its text as UTF-8 and the name of the encoding it was in.
struct Decoded {
  std::string text;
  std::string encoding;
};

/// The one character that the chosen encoding cannot hold, as UTF-8.
struct Unencodable {
  std::string character;
};

/// The encoded bytes, or the first character that has no bytes.
using Encoded = std::variant<std::vector<std::uint8_t>, Unencodable>;

/// Decodes a file's bytes: UTF-16 by byte-order mark, then UTF-8, then windows-1252; nothing
/// when the bytes are text in none of them.
std::optional<Decoded> decode(std::span<const std::uint8_t> bytes);

/// Whether `encoding` names one of the encodings `encode` writes.
bool is_known(std::string_view encoding);

/// Encodes UTF-8 text as "utf-8", "windows-1252", "utf-16le" or "utf-16be" (a known name).
Encoded encode(std::string_view text, std::string_view encoding);

/// The bytes as UTF-8 text, each byte of a malformed sequence replaced by U+FFFD.
std::string lossy_utf8(std::span<const std::uint8_t> bytes);

/// Reads one UTF-8 character at `at` and moves past it; nothing, `at` unmoved, on a malformed sequence.
std::optional<char32_t> next_char(std::string_view text, std::size_t& at);

/// Appends a character as UTF-8.
void append_char(std::string& out, char32_t c);

/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::span<const std::uint8_t> bytes);

}  // namespace file::io::encoding
