/*
 * Serves the web files compiled into the program, which are stored under one prefix as Brotli
 * streams with a ".br" suffix. A request path is percent-decoded, tried under several names,
 * looked up in the bundle and expanded into memory, then paired with a MIME type chosen from the
 * name that matched. The listing walks the same tree and strips prefix and suffix, so its names
 * can be passed straight back to the lookup.
 */
#include "lib/resources.hh"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <brotli/decode.h>

#include "lib/gobject_ptr.hh"

extern "C" GResource* lumisoria_web_get_resource(void);
extern "C" void lumisoria_web_register_resource(void);

namespace lib {

namespace {

constexpr std::string_view prefix = "/web/";

// Walks the tree depth first; a child whose name ends in "/" is a folder. Folder names must keep
// that slash, because child names are appended directly.
void collect(GResource* bundle, const std::string& folder, std::vector<std::string>& into) {
  g_auto(GStrv) children = g_resource_enumerate_children(bundle, folder.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!children) return;
  for (char** child = children; *child; ++child) {
    std::string name = folder + *child;
    if (!name.empty() && name.back() == '/') {
      collect(bundle, name, into);
    } else if (name.size() > 3 && name.ends_with(".br")) {
      // Cuts the prefix's 5 characters and the suffix's 3: "/web/app/main.js.br" has 19, so 11 are
      // kept from position 5, giving "app/main.js".
      into.push_back(name.substr(prefix.size(), name.size() - prefix.size() - 3));
    }
  }
}

// Control characters of a requested path are escaped so a log line stays one line.
std::string printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

Resources::Resources(GResource* bundle) : bundle_(bundle) {}

Resources Resources::embedded() {
  // The generated table exists only once it has been initialised.
  static std::once_flag once;
  std::call_once(once, lumisoria_web_register_resource);
  return Resources(lumisoria_web_get_resource());
}

// Gives nothing for a missing bundle, an empty path, an unknown name or data that does not expand,
// without telling these apart. The stored bytes are borrowed from the GBytes owner, which outlives
// the expansion that copies them out.
std::optional<std::vector<std::uint8_t>> Resources::lookup(std::string_view path) const {
  if (!bundle_ || path.empty()) return std::nullopt;
  const std::string key = std::string(prefix) + std::string(path) + ".br";
  GBytesPtr data(g_resource_lookup_data(bundle_, key.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!data) return std::nullopt;
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(data.get(), &size));
  return brotli_expand(bytes, size);
}

std::vector<std::string> Resources::paths() const {
  std::vector<std::string> found;
  if (bundle_) collect(bundle_, std::string(prefix), found);
  // Gives callers a stable order that does not depend on how the bundle enumerates its children.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<Served> Resources::serve(std::string_view request_path) const {
  std::string path = decode_path(request_path);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  // The exact name wins, then a page, then a folder's index: "/docs" tries "docs", "docs.html" and
  // "docs/index.html". The type comes from the name that matched, so "docs.html" is sent as HTML
  // although the request had no extension.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
    if (auto bytes = lookup(candidate)) return Served{candidate, mime_type_of(candidate), std::move(*bytes)};
  }
  std::fprintf(stderr, "lumisoria: no resource %s, serving index.html\n", printable(path).c_str());
  // An unmatched path still gets the start page, and the result names "index.html" so the caller
  // can see the substitution. Nothing is returned only when that page cannot be read either.
  if (auto bytes = lookup("index.html")) return Served{"index.html", mime_type_of("index.html"), std::move(*bytes)};
  return std::nullopt;
}

std::string mime_type_of(std::string_view path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  // A dot before the last slash belongs to a folder, not to an extension: in "v1.2/readme" the dot
  // is at 2 and the slash at 4, so the generic type is given.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "application/octet-stream";
  std::string extension(path.substr(dot + 1));
  // Lower-casing makes "PNG" match "png". The parameter is unsigned char because tolower is
  // undefined for negative values other than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<std::string_view, std::string_view> types[] = {
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"wasm", "application/wasm"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain; charset=utf-8"},
      {"bcmap", "application/octet-stream"},
      {"pfb", "application/octet-stream"},
  };
  for (const auto& [known, type] : types) {
    if (extension == known) return std::string(type);
  }
  return "application/octet-stream";
}

std::string decode_path(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both digits must lie inside the text, so an incomplete "%4" or a non-hexadecimal "%zz" is
    // copied literally. Decoding happens once: "%2541" becomes "%41" and is not decoded again.
    if (path[i] == '%' && i + 2 < path.size()) {
      const int high = hex(path[i + 1]);
      const int low = hex(path[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    bytes += path[i];
  }
  // Validity is checked only after all bytes are joined, since one character may span several
  // escapes: "%C3%A9" is a single "é". Malformed sequences are replaced with U+FFFD.
  GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return valid ? std::string(valid.get()) : std::string();
}

std::optional<std::vector<std::uint8_t>> brotli_expand(const std::uint8_t* data, std::size_t size) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[1 << 16];
  std::size_t available_in = size;
  const std::uint8_t* next_in = data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // All input is offered on the first call, so the loop repeats only to drain more output, up to
  // 65536 bytes a round. The decoder advances next_out, and just the filled part of the chunk is
  // appended.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), chunk, next_out);
  }
  BrotliDecoderDestroyInstance(state);
  // A truncated or empty stream ends the loop asking for more input, and a corrupt one with an
  // error; in both cases the partial output is discarded.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace lib
