// The makers' event recorder; an ordinary build has no Dev menu, so this does nothing.
#pragma once

#include <string>
#include "lib/types.hh"

namespace dev {
/// Stops recording a destroyed window.
void destroyed(lib::Shell& shell, const std::string& label);
}  // namespace dev
