/*
 * Compares the resources embedded in the program with the web build directory they were packed
 * from, and checks how requests are answered. Lookup takes an exact packed path, while serve takes
 * a request path and falls back to index.html. The remaining tests cover the helpers for media
 * types, percent-decoding and Brotli expansion.
 */
#include "lib/resources.hh"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, with no error of its own.
std::vector<std::uint8_t> read_dist(const std::string& path) {
  std::ifstream in(std::filesystem::path(LUMISORIA_DIST_DIR) / path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Built on first use and then shared by the tests.
const lib::Resources& table() {
  static const lib::Resources resources = lib::Resources::embedded();
  return resources;
}

TEST(Resources, HoldEveryFileOfTheWebBuildByteForByte) {
  const auto paths = table().paths();
  std::size_t files = 0;
  // The build's own notes (`.vite/`) are for the tests and are not packed.
  const auto notes = std::filesystem::path(LUMISORIA_DIST_DIR) / ".vite";
  // Only files directly inside .vite are left out of the count. Equal counts plus the lookups
  // below show that nothing is missing or extra.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(LUMISORIA_DIST_DIR))
    files += entry.is_regular_file() && entry.path().parent_path() != notes;
  ASSERT_EQ(paths.size(), files);
  for (const auto& path : paths) {
    auto bytes = table().lookup(path);
    ASSERT_TRUE(bytes.has_value()) << path;
    EXPECT_EQ(*bytes, read_dist(path)) << path;
  }
}

TEST(Resources, ServeThePageForTheRootAndForUnknownPaths) {
  const auto page = read_dist("index.html");
  for (const char* request : {"/", "", "/no/such/file.js", "/assets/", "/%ff%fe"}) {
    auto served = table().serve(request);
    ASSERT_TRUE(served.has_value()) << request;
    EXPECT_EQ(served->path, "index.html") << request;
    EXPECT_EQ(served->bytes, page) << request;
    EXPECT_EQ(served->mime, "text/html; charset=utf-8");
  }
}

TEST(Resources, ServeAChunkAsItsExactBytesWithAScriptType) {
  // Chunk names are found at run time, and the last match is used; the assertion below fails if
  // the build has none.
  std::string chunk;
  for (const auto& path : table().paths()) {
    if (path.starts_with("assets/") && path.ends_with(".js")) chunk = path;
  }
  ASSERT_FALSE(chunk.empty());
  auto served = table().serve("/" + chunk);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->path, chunk);
  EXPECT_EQ(served->bytes, read_dist(chunk));
  EXPECT_EQ(served->mime, "text/javascript; charset=utf-8");
}

// Case is ignored, unknown extensions get the generic binary type, and a dot in a directory name
// is not an extension.
TEST(Resources, NameTheirTypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.js", "text/javascript; charset=utf-8"},
      {"a.mjs", "text/javascript; charset=utf-8"},
      {"a.css", "text/css; charset=utf-8"},
      {"a.wasm", "application/wasm"},
      {"a.WASM", "application/wasm"},
      {"a.svg", "image/svg+xml"},
      {"a.ttf", "font/ttf"},
      {"a.bcmap", "application/octet-stream"},
      {"dir.v1/file", "application/octet-stream"},
      {"a.json", "application/json"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(lib::mime_type_of(path), type) << path;
}

TEST(Resources, DecodePathsAsUtf8) {
  EXPECT_EQ(lib::decode_path("/a%20b/%C3%BC.js"), "/a b/\xC3\xBC.js");
  // The byte 0xFF is never valid in UTF-8, so it decodes to U+FFFD; a percent sign without two hex
  // digits stays literal.
  EXPECT_EQ(lib::decode_path("/%ff"), "/\xEF\xBF\xBD");
  EXPECT_EQ(lib::decode_path("/100%"), "/100%");
}

TEST(Resources, RefuseBrokenBrotliData) {
  const std::uint8_t junk[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_FALSE(lib::brotli_expand(junk, sizeof junk).has_value());
}

}  // namespace
