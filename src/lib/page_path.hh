// Paths as the page carries them: text that stands for the native bytes without loss.
//
// A path that is valid UTF-8 goes to the page unchanged. A byte of a malformed sequence becomes
// one escape character, U+10FF00 plus the byte; so that the form stays reversible, a name that
// really holds a character of that range has that character's four bytes escaped too. The page
// treats the text as opaque and sends it back as it received it; only this side decodes it.
//
// Every path the native side hands to the page goes through `to_page`: command-line arguments,
// dialog results, dropped files. Every path the page sends goes through `from_page`, or through
// `of_page` for the file commands, which also refuse relative and untidy paths.
#pragma once

#include <string>
#include <string_view>

#include "error.hh"

namespace lib::path {

/// The page's text for a native path.
std::string to_page(std::string_view native);

/// The native path a page's text stands for; the inverse of `to_page`.
std::string from_page(std::string_view text);

/// The page's text as a person reads it: the native bytes in GLib's display form, a byte that
/// is not UTF-8 shown as U+FFFD rather than as its escape character.
std::string display(std::string_view text);

/// The native path for a file command: decoded, and refused unless it is absolute and in its
/// plain form (no ".", ".." or empty parts but a final "/", no NUL).
error::Result<std::string> of_page(std::string_view text);

}  // namespace lib::path
