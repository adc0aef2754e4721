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

// A key the page hands back while a menu holds the keyboard goes to the menu, not to the web view
// waiting for it; the web view would then pass on the next key it is given instead of sending it
// to the page. Keys that come from the window, not from the menu's grab, go back to the window.
gboolean on_menu_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* window = static_cast<GtkWidget*>(data);
  GdkWindow* own = gtk_widget_get_window(window);
  if (!own || !event->window || gdk_window_get_toplevel(event->window) != own) return FALSE;
  gtk_widget_event(window, reinterpret_cast<GdkEvent*>(event));
  return TRUE;
}

void watch_menus(GtkWidget* shell, GtkWindow* window) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* each = children; each; each = each->next) {
    if (!GTK_IS_MENU_ITEM(each->data)) continue;
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(each->data));
    if (!menu) continue;
    GtkWidget* popup = gtk_widget_get_toplevel(menu);
    g_signal_connect_object(popup, "key-press-event", G_CALLBACK(on_menu_key), window, GConnectFlags(0));
    g_signal_connect_object(popup, "key-release-event", G_CALLBACK(on_menu_key), window, GConnectFlags(0));
    watch_menus(menu, window);
  }
  g_list_free(children);
}

}  // namespace

void give_page_keys_first(GtkWindow* window, GtkWidget* bar) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  if (bar) watch_menus(bar, window);
}

}  // namespace app::menu
