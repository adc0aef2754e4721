/*
 * Hands the Wayland surface beneath a GTK window to lumisoria_anchor_right. Any missing link ends
 * the call quietly, so a window not yet realised, having no GDK window, is left as it is.
 */
#include "window/wayland/anchor.hh"

#include <gdk/gdkwayland.h>

#include "window/wayland/interpose.hh"

namespace window::wayland {

void anchor(GtkWindow* window, bool on) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!display || !GDK_IS_WAYLAND_DISPLAY(display)) return;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !GDK_IS_WAYLAND_WINDOW(gdk)) return;
  wl_surface* surface = gdk_wayland_window_get_wl_surface(gdk);
  if (!surface) return;
  (void)lumisoria_anchor_right(surface, on ? 1 : 0);
}

}  // namespace window::wayland
