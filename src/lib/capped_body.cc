/*
 * Appends each piece libcurl delivers to the caller's body, checking the cap first so that a
 * refused piece is not stored in part.
 */
#include "lib/capped_body.hh"

namespace lib {

std::size_t take_capped(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<CappedBody*>(user);
  const std::size_t length = size * count;
  if (body->bytes.size() + length > body->cap) {
    // Returning less than the piece's length makes libcurl fail the transfer; the flag tells this
    // apart from a network error.
    body->is_too_large = true;
    return 0;
  }
  body->bytes.insert(body->bytes.end(), data, data + length);
  if (body->on_piece) body->on_piece(length);
  return length;
}

}  // namespace lib
