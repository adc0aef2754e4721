// A private fontconfig configuration over a small fonts folder, set up once per test process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <cstdlib>
#include <system_error>

#include <stdlib.h>

namespace file::fonts::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// A copy of a single-font file with the embedding bits (fsType) of its OS/2 table replaced.
inline Bytes with_fs_type(Bytes bytes, std::uint16_t type) {
  auto read16 = [&](std::size_t at) { return unsigned(bytes[at]) << 8 | bytes[at + 1]; };
  auto read32 = [&](std::size_t at) { return std::size_t(read16(at)) << 16 | read16(at + 2); };
  for (unsigned table = 0; table < read16(4); ++table) {
    const std::size_t record = 12 + 16 * table;
    if (std::string(bytes.begin() + long(record), bytes.begin() + long(record) + 4) == "OS/2") {
      const std::size_t at = read32(record + 8) + 8;
      bytes[at] = std::uint8_t(type >> 8);
      bytes[at + 1] = std::uint8_t(type);
    }
  }
  return bytes;
}

inline const char* inter_variable = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";
inline const char* cjk_collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline const char* colour_emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
inline const char* dejavu_mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

/// The fonts folder: the Inter variable face, a CJK collection, a colour emoji face and DejaVu Sans
/// Mono with a restricted licence; the CJK JP face is the interface font (fontconfig reads "system-ui"
/// as the family "system"). FONTCONFIG_FILE points at it before fontconfig first starts.
inline const std::filesystem::path& fonts_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumisoria-fonts-XXXXXX").string();
    std::filesystem::path root = ::mkdtemp(pattern.data());
    const auto fonts = root / "fonts";
    std::filesystem::create_directories(fonts);
    for (const char* source : {inter_variable, cjk_collection, colour_emoji}) {
      std::filesystem::create_symlink(source, fonts / std::filesystem::path(source).filename());
    }
    write_bytes(fonts / "restricted.ttf", with_fs_type(read_bytes(dejavu_mono), 2));
    std::ofstream(root / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts.string() << "</dir><cachedir>"
                                       << (root / "cache").string()
                                       << "</cachedir><alias><family>system</family><prefer><family>Noto Sans CJK JP</family>"
                                       << "</prefer></alias></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
    // Kept apart from the static path, which is gone by the time exit handlers run.
    static const std::string* made = new std::string(root.string());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*made, ignored);
    });
    return root;
  }();
  return folder;
}

}  // namespace file::fonts::testing
