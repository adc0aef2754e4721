// The menu bar kept out of the document area: moved into the window's header bar and hidden
// until the keyboard asks for it, with every accelerator still live.
#pragma once

#include <gtk/gtk.h>
#include "lib/types.hh"

namespace app::menu::hide {

/// Posts the set-up of a window's bar to the main thread and returns at once.
void hide(lib::Window& window);
/// The set-up itself, on the main thread: finds the bar at the top of the window's vertical box,
/// then `watch` and `into_title_bar`. A second call does nothing.
void set_up(GtkWindow* window);

/// Hides the bar and answers the keyboard: an Alt tap shows or hides it, Alt with a letter opens
/// that menu, F10 the first.
void watch(GtkWindow* window, GtkBox* box, GtkWidget* bar);
/// Moves the bar from the box to the start of the window's header bar, once the window is realized.
void into_title_bar(GtkWindow* window, GtkBox* box, GtkWidget* bar);

/// The first menu item of the bar, or null.
GtkWidget* first(GtkWidget* bar);
/// The menu item whose access key is this key (either case), or null.
GtkWidget* lettered(GtkWidget* bar, guint key);

}  // namespace app::menu::hide
