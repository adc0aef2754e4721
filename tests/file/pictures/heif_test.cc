/*
 * Checks that the libheif.wasm module in a folder is read as bytes, and that a missing file, a
 * fifo or a folder of that name gives an empty result.
 */
#include "file/pictures/heif.hh"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "file/io/scratch.hh"

namespace {

using namespace file::io::testing;

TEST(OwnHeif, GivesTheModuleBytesOrNoneWhenItCannotBeRead) {
  Scratch folder;
  EXPECT_TRUE(file::heif::own_module(folder.root().string()).empty());
  EXPECT_TRUE(file::heif::own_module("").empty());
  put(folder / "libheif.wasm", "");
  EXPECT_TRUE(file::heif::own_module(folder.root().string()).empty());
  // The length is passed because the text starts with a NUL byte, which would end it at once: 1 +
  // 10 = 11 bytes.
  put(folder / "libheif.wasm", std::string("\0asm module", 11));
  EXPECT_EQ(file::heif::own_module(folder.root().string()).size(), 11U);
  Scratch other;
  ::mkfifo((other / "libheif.wasm").c_str(), 0600);
  EXPECT_TRUE(file::heif::own_module(other.root().string()).empty());
  Scratch third;
  std::filesystem::create_directory(third / "libheif.wasm");
  EXPECT_TRUE(file::heif::own_module(third.root().string()).empty());
}

}  // namespace
