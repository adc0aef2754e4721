// A response body gathered by a libcurl write callback under a cap on its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lib {

/// What a transfer gathers: the body up to `cap` bytes, and whether more arrived.
struct CappedBody {
  std::size_t cap;
  std::vector<std::uint8_t> bytes{};
  bool is_too_large = false;
  /// Told the length of each piece taken, if set.
  std::function<void(std::size_t)> on_piece{};
};

/// A libcurl write callback whose user data is a `CappedBody`: a piece past the cap stops the
/// transfer. The cap applies to what arrives, after any content encoding was undone.
std::size_t take_capped(char* data, std::size_t size, std::size_t count, void* body);

}  // namespace lib
