/*
 * Converts between native path bytes and the reversible text form the page holds. Both directions
 * walk the input one UTF-8 character at a time, copying ordinary characters and translating
 * escapes. Display and the check for file commands first decode to native bytes, so they judge the
 * real path and not its escaped spelling.
 */
#include "lib/page_path.hh"

#include <optional>

#include <glib.h>

namespace lib::path {

namespace {

constexpr char32_t escape_base = 0x10FF00;

// The range has one code point for each byte value and ends at U+10FFFF, the last in Unicode. Byte
// E9, for example, maps to U+10FFE9.
bool is_escape(char32_t c) { return c >= escape_base && c <= escape_base + 0xFF; }

// The character at `at`, moving past it; nothing (and no move) at a malformed sequence.
std::optional<char32_t> next_char(std::string_view text, std::size_t& at) {
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return std::nullopt;
  at += static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[at])]);
  return static_cast<char32_t>(c);
}

void append_char(std::string& out, char32_t c) {
  char bytes[6];
  out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), bytes)));
}

void append_escaped(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) append_char(out, escape_base + static_cast<unsigned char>(byte));
}

}  // namespace

std::string to_page(std::string_view native) {
  std::string text;
  text.reserve(native.size());
  std::size_t at = 0;
  while (at < native.size()) {
    const std::size_t start = at;
    const auto c = next_char(native, at);
    if (!c) {
      // Just one byte is escaped before decoding resumes at the next, so valid characters after a
      // bad byte are still copied unchanged.
      append_escaped(text, native.substr(start, 1));
      at = start + 1;
    } else if (is_escape(*c)) {
      // A genuine U+10FFE9 in a name is written as four escapes, for its bytes F4 8F BF A9. Copied
      // as it stands, it would decode to the single byte E9.
      append_escaped(text, native.substr(start, at - start));
    } else {
      text.append(native.substr(start, at - start));
    }
  }
  return text;
}

std::string from_page(std::string_view text) {
  std::string native;
  native.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const auto c = next_char(text, at);
    if (!c) {
      // The page's text comes through JSON and is valid UTF-8; a stray byte stands for itself.
      native += text[start];
      at = start + 1;
    } else if (is_escape(*c)) {
      native += static_cast<char>(*c - escape_base);
    } else {
      native.append(text.substr(start, at - start));
    }
  }
  return native;
}

std::string display(std::string_view text) {
  const std::string native = from_page(text);
  gchar* shown = g_filename_display_name(native.c_str());
  std::string result = shown;
  g_free(shown);
  return result;
}

error::Result<std::string> of_page(std::string_view text) {
  std::string native = from_page(text);
  const std::string shown = "“" + std::string(text) + "”";
  // Checked after decoding because the escape U+10FF00 turns into a zero byte, which would cut the
  // path short in calls that take C strings.
  if (native.find('\0') != std::string::npos) return error::Error("The path " + shown + " holds a NUL character.");
  if (!native.starts_with('/')) return error::Error("The path " + shown + " is not absolute.");
  if (native.size() > 1) {
    std::size_t start = 1;
    for (;;) {
      const std::size_t end = native.find('/', start);
      // For "/a/b/" the parts are "a", "b" and a last empty one with no slash after it, which is
      // allowed. "/a//b" has an empty part followed by a slash and is refused; the root alone
      // skips the loop.
      const std::string_view part = std::string_view(native).substr(start, end == std::string::npos ? end : end - start);
      // A folder may end in "/", as the page's folder paths do.
      if ((part.empty() && end != std::string::npos) || part == "." || part == "..") {
        return error::Error("The path " + shown + " is not in its plain form (it has an empty, “.” or “..” part).");
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return native;
}

}  // namespace lib::path
