/*
 * Reads JSON5 text by recursive descent over one cursor and builds the matching nlohmann value.
 * The entry point skips blanks, reads one value and insists that nothing but blanks follows it.
 * Readers for objects and lists call back into the general value reader with a greater depth, and
 * each reader leaves the cursor just past what it consumed. Syntax errors travel as an exception
 * inside the parser and come out as a returned error.
 */
#include "lib/json5.hh"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <glib.h>

namespace lib::json5 {

namespace {

// Unwinds the whole recursion from the point of a syntax error; the public function catches just
// this type, so other exceptions, such as a failed allocation, still reach the caller.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void append_utf8(std::string& out, std::uint32_t code) {
  // Six bytes is the most GLib's conversion can write, and it adds no terminator, so the returned
  // length bounds the append.
  char bytes[6];
  out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(code, bytes)));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Any byte from 0x80 up counts as a letter, which lets UTF-8 names through byte by byte without
// checking which characters they hold. The cast matters where char is signed, since such bytes
// would otherwise compare as negative.
bool starts_identifier(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool continues_identifier(char c) { return starts_identifier(c) || (c >= '0' && c <= '9'); }

class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  nlohmann::json document() {
    skip();
    auto value = any(0);
    skip();
    if (at_ < text_.size()) fail("unexpected text after the value");
    return value;
  }

private:
  // The position is worked out here by rescanning from the start, so successful parsing pays
  // nothing for it. Columns count bytes, not characters: an "é" earlier on the line moves the
  // column by two.
  [[noreturn]] void fail(const std::string& what) const {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw Failure(what + " at line " + std::to_string(line) + ", column " + std::to_string(column));
  }

  // Reading past the end gives a zero byte instead of touching memory outside the view, so
  // lookahead needs no bounds check. A real NUL in the text looks the same, which is why callers
  // that care also ask whether the text is done.
  char peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
  bool done() const { return at_ >= text_.size(); }

  void skip() {
    while (!done()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++at_;
      } else if (text_.substr(at_, 3) == "\xEF\xBB\xBF" || text_.substr(at_, 2) == "\xC2\xA0") {
        at_ += text_[at_] == '\xEF' ? 3 : 2;
      } else if (c == '/' && peek(1) == '/') {
        while (!done() && peek() != '\n') ++at_;
      } else if (c == '/' && peek(1) == '*') {
        const auto end = text_.find("*/", at_ + 2);
        if (end == std::string_view::npos) fail("unterminated comment");
        at_ = end + 2;
      } else {
        return;
      }
    }
  }

  nlohmann::json any(int depth) {
    // Bounds the recursion so that deeply nested input gives an error instead of exhausting the
    // stack. The outermost value has depth 0, so values down to depth 512 are accepted.
    if (depth > 512) fail("nesting too deep");
    const char c = peek();
    if (c == '{') return object(depth);
    if (c == '[') return list(depth);
    if (c == '"' || c == '\'') return quoted();
    if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) return number();
    if (starts_identifier(c)) {
      const std::string word = identifier();
      if (word == "null") return nullptr;
      if (word == "true") return true;
      if (word == "false") return false;
      if (word == "Infinity") return std::numeric_limits<double>::infinity();
      if (word == "NaN") return std::numeric_limits<double>::quiet_NaN();
      fail("unexpected word " + word);
    }
    if (done()) fail("unexpected end of text");
    fail(std::string("unexpected character '") + c + "'");
  }

  nlohmann::json object(int depth) {
    ++at_;
    auto result = nlohmann::json::object();
    while (true) {
      skip();
      if (peek() == '}') {
        ++at_;
        return result;
      }
      std::string key;
      if (peek() == '"' || peek() == '\'') {
        key = quoted();
      } else if (starts_identifier(peek())) {
        key = identifier();
      } else {
        fail("expected a key");
      }
      skip();
      if (peek() != ':') fail("expected ':'");
      ++at_;
      skip();
      // A repeated key overwrites the earlier value, so {a: 1, a: 2} yields 2.
      result[key] = any(depth + 1);
      skip();
      // After a comma the loop returns to the check for the closing brace, which is how a trailing
      // comma is accepted. A lone leading comma, as in {,}, fails instead because a key is
      // expected there.
      if (peek() == ',') {
        ++at_;
      } else if (peek() != '}') {
        fail("expected ',' or '}'");
      }
    }
  }

  nlohmann::json list(int depth) {
    ++at_;
    auto result = nlohmann::json::array();
    while (true) {
      skip();
      if (peek() == ']') {
        ++at_;
        return result;
      }
      // An element is required wherever the bracket does not close, so [1,] has one element while
      // [1,,2] is an error.
      result.push_back(any(depth + 1));
      skip();
      if (peek() == ',') {
        ++at_;
      } else if (peek() != ']') {
        fail("expected ',' or ']'");
      }
    }
  }

  std::string identifier() {
    const std::size_t start = at_;
    while (!done() && continues_identifier(peek())) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }

  // Reads exactly the given number of digits and fails on the first that is not hexadecimal,
  // including at the end of the text, where peek gives zero.
  std::uint32_t hex(int digits) {
    std::uint32_t code = 0;
    for (int i = 0; i < digits; ++i) {
      const int digit = hex_digit(peek());
      if (digit < 0) fail("bad hexadecimal escape");
      code = code * 16 + static_cast<std::uint32_t>(digit);
      ++at_;
    }
    return code;
  }

  std::string quoted() {
    const char quote = peek();
    ++at_;
    std::string out;
    while (true) {
      if (done()) fail("unterminated string");
      const char c = peek();
      ++at_;
      if (c == quote) return out;
      if (c == '\n' || c == '\r') fail("line break in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (done()) fail("unterminated string");
      const char e = peek();
      ++at_;
      switch (e) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case '0':
          if (peek() >= '0' && peek() <= '9') fail("octal escape");
          out += '\0';
          break;
        // The two digits name a code point, not a raw byte: \xE9 adds the two UTF-8 bytes C3 A9.
        case 'x': append_utf8(out, hex(2)); break;
        case 'u': {
          std::uint32_t code = hex(4);
          if (code >= 0xD800 && code < 0xDC00 && peek() == '\\' && peek(1) == 'u') {
            at_ += 2;
            const std::uint32_t low = hex(4);
            if (low >= 0xDC00 && low < 0xE000) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              append_utf8(out, 0xFFFD);
              code = low;
            }
          }
          // Surrogates have no valid UTF-8 form, so one left unpaired is replaced to keep the
          // output well formed.
          if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
          append_utf8(out, code);
          break;
        }
        // A backslash before a line break continues the string and adds nothing; CR LF counts as a
        // single break, so its second byte is consumed here too.
        case '\r':
          if (peek() == '\n') ++at_;
          break;
        case '\n': break;
        default:
          if (e >= '1' && e <= '9') fail("octal escape");
          out += e;
      }
    }
  }

  nlohmann::json number() {
    const std::size_t start = at_;
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
      negative = peek() == '-';
      ++at_;
    }
    if (starts_identifier(peek())) {
      const std::string word = identifier();
      if (word == "Infinity") return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      if (word == "NaN") return std::numeric_limits<double>::quiet_NaN();
      fail("bad number");
    }
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      at_ += 2;
      if (hex_digit(peek()) < 0) fail("bad hexadecimal number");
      std::uint64_t value = 0;
      while (hex_digit(peek()) >= 0) {
        // Tested before the multiplication, because unsigned overflow would wrap silently. Any
        // value above 0x0FFFFFFFFFFFFFFF would lose its top bits when shifted by one more digit,
        // so at most sixteen significant digits fit.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) fail("number too large");
        value = value * 16 + static_cast<std::uint64_t>(hex_digit(peek()));
        ++at_;
      }
      if (!negative) return value;
      // Magnitudes above the signed maximum cannot be negated through int64_t, so they turn into
      // doubles: -0x10 stays the integer -16, while -0x8000000000000000 becomes a double.
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return -static_cast<double>(value);
      return -static_cast<std::int64_t>(value);
    }
    bool is_float = false, digits = false;
    while (peek() >= '0' && peek() <= '9') {
      ++at_;
      digits = true;
    }
    if (peek() == '.') {
      is_float = true;
      ++at_;
      while (peek() >= '0' && peek() <= '9') {
        ++at_;
        digits = true;
      }
    }
    // Digits may stand on either side of the point, so "5." and ".5" both pass, but a bare "." or
    // a sign alone does not.
    if (!digits) fail("bad number");
    if (peek() == 'e' || peek() == 'E') {
      is_float = true;
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!(peek() >= '0' && peek() <= '9')) fail("bad exponent");
      while (peek() >= '0' && peek() <= '9') ++at_;
    }
    std::string written(text_.substr(start, at_ - start));
    // from_chars accepts a leading minus but not a plus.
    if (written[0] == '+') written.erase(0, 1);
    // from_chars ignores the process locale, which may write decimals with a comma.
    const char* first = written.data();
    const char* last = first + written.size();
    // Whole numbers stay exact while they fit 64 bits, signed when negative and unsigned
    // otherwise. A larger one, such as 18446744073709551616, falls through and is read as a
    // double, with the loss of precision that brings.
    if (!is_float) {
      if (negative) {
        std::int64_t whole = 0;
        if (std::from_chars(first, last, whole).ec == std::errc()) return whole;
      } else {
        std::uint64_t whole = 0;
        if (std::from_chars(first, last, whole).ec == std::errc()) return whole;
      }
    }
    double value = 0;
    const auto read = std::from_chars(first, last, value);
    if (read.ec == std::errc::result_out_of_range) return written[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    if (read.ec != std::errc() || read.ptr != last) fail("bad number");
    return value;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

error::Result<nlohmann::json> parse(std::string_view text) {
  try {
    return Parser(text).document();
  } catch (const Failure& failure) {
    return error::Error(failure.what());
  }
}

}  // namespace lib::json5
