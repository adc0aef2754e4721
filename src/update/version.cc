/*
 * Splits a version text at its first two dots into three checked numbers, which is_newer compares
 * from left to right.
 */
#include "update/version.hh"

#include <limits>

namespace update {

namespace {

std::optional<std::uint32_t> piece(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so the 64-bit value cannot wrap before the limit is noticed.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::array<std::uint32_t, 3>> numbers(const std::string& text) {
  std::array<std::uint32_t, 3> out{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find('.', start) : text.size();
    if (end == std::string::npos) return std::nullopt;
    const auto value = piece(std::string_view(text).substr(start, end - start));
    if (!value) return std::nullopt;
    out[i] = *value;
    start = end + 1;
  }
  return out;
}

bool is_newer(const std::string& version, const std::string& than) {
  const auto a = numbers(version);
  const auto b = numbers(than);
  // Numbers, not text, are compared: 1.10.0 is newer than 1.9.9.
  return a && b && *a > *b;
}

}  // namespace update
