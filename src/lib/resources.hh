// The web side's files, compiled in Brotli-compressed and expanded per request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gio/gio.h>

namespace lib {

/// One expanded file of the table, as served.
struct Served {
  std::string path;  ///< the table path that answered, without a leading "/"
  std::string mime;
  std::vector<std::uint8_t> bytes;
};

/// The read-only resource table; lookup and iteration are safe from any thread.
class Resources {
public:
  /// A table over a compiled-in resource bundle whose entries lie under "/web/" with ".br" appended.
  explicit Resources(GResource* bundle);
  /// The table compiled into this program.
  static Resources embedded();

  /// The expanded bytes of a table path such as "index.html" or "assets/x.js", or nothing.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view path) const;
  /// Every table path, in sorted order.
  std::vector<std::string> paths() const;
  /// Answers a request path (percent-encoded, with or without its leading "/") with the fallbacks
  /// of a single-page application; nothing when even the page is missing.
  std::optional<Served> serve(std::string_view request_path) const;

private:
  GResource* bundle_;
};

/// The MIME type served for a file name, by its extension.
std::string mime_type_of(std::string_view path);

/// Percent-decodes a path as UTF-8; bytes that do not form UTF-8 become U+FFFD.
std::string decode_path(std::string_view path);

/// Expands Brotli data; nothing when it is not valid.
std::optional<std::vector<std::uint8_t>> brotli_expand(const std::uint8_t* data, std::size_t size);

}  // namespace lib
