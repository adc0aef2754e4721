// The desktop's appearance settings.
#pragma once

#include "lib/types.hh"

namespace window::appearance::platform {
/// Starts watching the desktop's accent colour.
void watch_accent(lib::Shell& shell);
}  // namespace window::appearance::platform
