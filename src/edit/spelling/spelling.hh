// Spell checking: the web view's own checker, switched on with the languages of the user's locale.
#pragma once

#include <string>
#include <vector>

#include "lib/types.hh"

namespace edit::spelling {

/// The checker's languages from locale names in their order: "C", "POSIX" and names with an
/// encoding (".") or a modifier ("@") left out.
std::vector<std::string> languages_of(const char* const* names);

/// The checker's languages for the user's locale, as GLib lists its names.
std::vector<std::string> user_languages();

/// Switches the checker of a window's web view on with the user's languages, on the main thread
/// (off when the locale names none); when the request cannot be delivered the window goes without.
void enable(lib::Window& window);

}  // namespace edit::spelling
