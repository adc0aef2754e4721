/*
 * Finds an unused file name by trying stems in turn. `free_name` checks the page's arguments, then
 * hands `free_in` a test that looks each candidate up in the folder; `free_in` itself knows
 * nothing of the disk. The reply is the stem alone, without folder or extension. No file is
 * created, so the name is free only as of the moment it was tested.
 */
#include "file/io/name.hh"

#include <cstdint>

#include <sys/stat.h>

#include "lib/page_path.hh"
#include "file/io/file_error.hh"

namespace file::io::name {

namespace {

// The number after a stem's last space: digits, one "+" allowed before them, 32 bits at most.
std::optional<std::uint64_t> number_of(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so `number` never exceeds 4294967295 before the next multiplication
    // and the 64-bit arithmetic cannot overflow.
    if (number > UINT32_MAX) return std::nullopt;
  }
  return number;
}

// A stem or an extension must stay one name inside the folder.
bool is_one_name(const std::string& part) { return part.find('/') == std::string::npos && part.find('\0') == std::string::npos; }

}  // namespace

std::string free_in(const std::string& stem, const std::function<bool(const std::string&)>& is_taken) {
  if (!is_taken(stem)) return stem;
  std::string base = stem;
  std::uint64_t n = 2;
  const std::size_t space = stem.rfind(' ');
  // A space at the very start would leave an empty base, so " 5" is numbered on as " 5 2".
  if (space != std::string::npos && space != 0) {
    const auto number = number_of(std::string_view(stem).substr(space + 1));
    // "Report 7" goes on with "Report 8", but "Report 1" keeps its number as part of the name and
    // gives "Report 1 2".
    if (number && *number >= 2) {
      base = stem.substr(0, space);
      n = *number + 1;
    }
  }
  for (;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!is_taken(candidate)) return candidate;
  }
}

lib::bridge::Outcome free_name(const lib::bridge::Args& args) {
  const auto directory = lib::path::of_page(args.required<std::string>("directory"));
  if (!directory) return lib::bridge::Failure{FileError::io(directory.error().message).json()};
  const std::string stem = lib::path::from_page(args.required<std::string>("stem"));
  const std::string extension = lib::path::from_page(args.required<std::string>("extension"));
  if (stem.empty()) return lib::bridge::Failure{FileError::io("No name for the file.").json()};
  if (!is_one_name(stem) || !is_one_name(extension)) {
    return lib::bridge::Failure{FileError::io("A name for the file cannot hold “/”.").json()};
  }
  const std::string folder = directory.value() == "/" ? "" : directory.value();
  const std::string free = free_in(stem, [&](const std::string& candidate) {
    struct stat status {};
    // An entry of whatever kind makes the name taken, a folder included.
    return ::stat((folder + "/" + candidate + "." + extension).c_str(), &status) == 0;
  });
  return lib::bridge::Json(lib::path::to_page(free));
}

}  // namespace file::io::name
