// The failure value of the commands that read and write the user's files.
#pragma once

#include "error.hh"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "lib/bridge/command.hh"

namespace file::io {

/// A file's identity and state as one opaque number (`stamp_of`); the page only compares it.
using Stamp = std::uint64_t;

/// Why a file command failed; the page turns each kind into its own dialog.
struct FileError {
  enum class Kind { changed, not_text, folder, not_encodable, io };

  Kind kind = Kind::io;
  std::string character;  ///< the character that cannot be written, for `not_encodable`
  std::string message;    ///< the failure's display text, for `io`

  /// The file on disk has another stamp than the one the page last saw.
  static FileError changed() { return {Kind::changed, {}, {}}; }
  /// The bytes are text in none of the encodings.
  static FileError not_text() { return {Kind::not_text, {}, {}}; }
  /// The path names a folder.
  static FileError folder() { return {Kind::folder, {}, {}}; }
  /// The text holds a character the chosen encoding lacks.
  static FileError not_encodable(std::string character) { return {Kind::not_encodable, std::move(character), {}}; }
  /// Any other failure, with its message.
  static FileError io(std::string message) { return {Kind::io, {}, std::move(message)}; }
  /// An operating-system failure by its error number: "No such file or directory (os error 2)".
  static FileError from_errno(int number);

  /// The tagged JSON object the page receives.
  lib::bridge::Json json() const;
};

/// The English system text of an error number followed by " (os error N)".
std::string os_message(int number);

/// A value or a `FileError`.
template <typename T>
using FileResult = error::Result<T, FileError>;

}  // namespace file::io
