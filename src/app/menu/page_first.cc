#include "app/menu/page_first.hh"

#include <webkit2/webkit2.h>

namespace app::menu {

namespace {

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  GtkWidget* focus = gtk_window_get_focus(window);
  if (!focus || !WEBKIT_IS_WEB_VIEW(focus)) return FALSE;
  // The web view takes the key into its queue; a key the page leaves unhandled comes back here,
  // marked for the web view to pass on, and the propagation then finds no taker.
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  // The window's own handler would propagate it again, and the web view would send it anew.
  if (!gtk_window_activate_key(window, event)) gtk_bindings_activate_event(G_OBJECT(window), event);
  return TRUE;
}

}  // namespace

void give_page_keys_first(GtkWindow* window) { g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), nullptr); }

}  // namespace app::menu
