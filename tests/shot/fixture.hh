// Folders and small pictures for the screenshot tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "shot/picture.hh"

namespace shot_test {

using shot::picture::Bytes;

struct Folder {
  // The process id keeps parallel runs apart, since an unseeded rand gives the same sequence in
  // each run; rand separates the folders made within one run. The path is set before the
  // constructor body, which creates the folder.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("shot-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
};

inline Bytes read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A small PNG drawn by cairo, as a capture delivers one.
inline Bytes png(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  Bytes bytes;
  // Cairo may hand over the file in several pieces, so the callback appends to the Bytes behind
  // its closure pointer instead of assigning.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* into, const unsigned char* data, unsigned int length) {
        static_cast<Bytes*>(into)->insert(static_cast<Bytes*>(into)->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// A PNG opens with an 8-byte signature and 8 bytes of IHDR length and type, so the width lies at
// byte 16 and the height at byte 20, both big-endian: the bytes 0, 0, 1, 40 are 296.
inline std::pair<int, int> png_size(const Bytes& bytes) {
  EXPECT_GE(bytes.size(), 24u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  const auto word = [&](std::size_t at) {
    return int(bytes[at]) << 24 | int(bytes[at + 1]) << 16 | int(bytes[at + 2]) << 8 | int(bytes[at + 3]);
  };
  return {word(16), word(20)};
}

}  // namespace shot_test
