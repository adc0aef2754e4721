// The program's own definitions of two entry points of the Wayland client library, which GDK
// calls instead of the library's: every request and the pointer's events pass through here and
// are forwarded to the library.
#pragma once

struct wl_surface;

extern "C" {
/// Right-edge anchoring of a window surface on (flag not 0) or off; the result means nothing.
int lumisoria_anchor_right(wl_surface* surface, int on);
}
