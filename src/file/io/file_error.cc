/*
 * Turns an error number into display text and a `FileError` into the tagged JSON the page
 * receives; `from_errno` links the two by storing the text of `os_message` in an `io` failure.
 */
#include "file/io/file_error.hh"

#include <cstring>

namespace file::io {

std::string os_message(int number) {
  // strerrordesc_np is untranslated, unlike strerror, so the text does not follow the locale.
  const char* text = strerrordesc_np(number);
  // A number the C library has no text for gives null, so 9999 becomes "Unknown error 9999 (os
  // error 9999)".
  const std::string description = text ? text : "Unknown error " + std::to_string(number);
  return description + " (os error " + std::to_string(number) + ")";
}

FileError FileError::from_errno(int number) { return io(os_message(number)); }

lib::bridge::Json FileError::json() const {
  using lib::bridge::Json;
  switch (kind) {
    case Kind::changed: return Json{{"kind", "changed"}};
    case Kind::not_text: return Json{{"kind", "notText"}};
    case Kind::folder: return Json{{"kind", "folder"}};
    case Kind::not_encodable: return Json{{"kind", "notEncodable"}, {"character", character}};
    case Kind::io: break;
  }
  return Json{{"kind", "io"}, {"message", message}};
}

}  // namespace file::io
