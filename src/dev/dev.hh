// The makers' event recorder; an ordinary build has no Dev menu, so this does nothing.
#pragma once

#include <string>

namespace lib {
class Shell;
}

namespace dev {
/// Stops recording a destroyed window.
void destroyed(lib::Shell& shell, const std::string& label);
}  // namespace dev
