// The rough classification of a face for the font menus.
#pragma once

#include <string>

namespace file::fonts {

/// "serif", "sans", "symbol" or "other".
enum class Kind { serif, sans, symbol, other };

/// The kind's name as the page receives it.
const char* kind_name(Kind kind);

/// The kind of a face, read from its own file; a face that cannot be read is `other`.
Kind kind_of(const std::string& path, unsigned index, const std::string& family);

}  // namespace file::fonts
