#include "window/appearance/platform.hh"

namespace window::appearance::platform {
void watch_accent(lib::Shell&) {}
}  // namespace window::appearance::platform
