// Keeping a window's right edge in place while its width changes under Wayland, where a client
// cannot place its windows.
#pragma once

#include <gtk/gtk.h>

namespace window::wayland {

/// Switches right-edge anchoring of the window on or off; does nothing unless its display is a
/// Wayland display (main thread).
void anchor(GtkWindow* window, bool on);

}  // namespace window::wayland
