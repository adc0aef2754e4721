#include "app/menu/hide.hh"

#include <string>

#include "lib/gobject_ptr.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "lib/window.hh"

namespace app::menu::hide {

namespace {

constexpr const char* flags_key = "lumisoria-menu-flags";
constexpr GdkModifierType watched = GdkModifierType(GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);

// The keyboard state of one window's bar; it lives as long as the window.
struct Flags {
  GtkWindow* window = nullptr;
  GtkWidget* bar = nullptr;
  bool alt_shown = false;    ///< shown by an Alt tap, until the next
  bool alt_pending = false;  ///< Alt went down alone; its release toggles the bar
  guint32 latest = 0;        ///< the time of the latest key the window was given
};

// WebKit hands a key the page left unhandled back to the window once the page has answered, after
// the keys that came in meanwhile: an Alt press handed back after Alt+H would count as Alt pressed
// alone, and Alt's release would then shut the menu Alt+H opened. Such a key is older than the
// latest one seen.
bool is_handed_back(Flags& flags, const GdkEventKey* event) {
  if (event->time == GDK_CURRENT_TIME) return false;
  if (flags.latest != 0 && static_cast<gint32>(event->time - flags.latest) < 0) return true;
  flags.latest = event->time;
  return false;
}

bool is_alt(guint key) { return key == GDK_KEY_Alt_L || key == GDK_KEY_Alt_R; }

void show_bar(Flags& flags) {
  gtk_widget_show(flags.bar);
  // The header bar makes room for the bar.
  gtk_widget_queue_resize(GTK_WIDGET(flags.window));
}

gboolean on_can_activate(GtkWidget* bar, guint, gpointer) { return gtk_widget_is_sensitive(bar); }

void on_deactivate(GtkMenuShell*, gpointer data) {
  auto* flags = static_cast<Flags*>(data);
  if (!flags->alt_shown) gtk_widget_hide(flags->bar);
}

gboolean on_press_or_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Flags*>(data)->alt_pending = false;
  return FALSE;
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& flags = *static_cast<Flags*>(data);
  if (is_handed_back(flags, event)) return FALSE;
  const auto held = GdkModifierType(event->state & watched);
  flags.alt_pending = is_alt(event->keyval) && !(held & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_SUPER_MASK));
  if (is_alt(event->keyval) || gtk_widget_get_visible(flags.bar)) return FALSE;
  GtkWidget* item = nullptr;
  if (event->keyval == GDK_KEY_F10 && held == 0) {
    item = first(flags.bar);
  } else if (held == GDK_MOD1_MASK) {
    item = lettered(flags.bar, event->keyval);
  }
  if (!item) return FALSE;
  show_bar(flags);
  gtk_widget_mnemonic_activate(item, FALSE);
  return TRUE;
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& flags = *static_cast<Flags*>(data);
  if (is_handed_back(flags, event) || !is_alt(event->keyval)) return FALSE;
  const bool pending = flags.alt_pending;
  flags.alt_pending = false;
  if (!pending) return FALSE;
  if (gtk_widget_get_visible(flags.bar)) {
    flags.alt_shown = false;
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(flags.bar));
    gtk_widget_hide(flags.bar);
  } else {
    flags.alt_shown = true;
    show_bar(flags);
  }
  return FALSE;
}

struct Found {
  GtkWidget* header = nullptr;
};

void find_header(GtkWidget* widget, gpointer data) {
  auto* found = static_cast<Found*>(data);
  if (GTK_IS_HEADER_BAR(widget)) found->header = widget;
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_header, data);
}

void move_into_title_bar(GtkWindow* window, GtkBox* box, GtkWidget* bar) {
  Found found;
  gtk_container_forall(GTK_CONTAINER(window), find_header, &found);
  if (!found.header || gtk_widget_get_parent(bar) != GTK_WIDGET(box)) return;
  const auto held = lib::GObjectPtr<GtkWidget>::ref(bar);
  gtk_container_remove(GTK_CONTAINER(box), bar);
  gtk_widget_set_valign(bar, GTK_ALIGN_CENTER);
  gtk_header_bar_pack_start(GTK_HEADER_BAR(found.header), bar);
}

struct Pending {
  GtkBox* box;
  GtkWidget* bar;
};

void on_realize(GtkWidget* window, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_realize), data);
  move_into_title_bar(GTK_WINDOW(window), pending->box, pending->bar);
}

}  // namespace

void hide(lib::Window& window) {
  // By label: the window may be gone when the main loop comes to it.
  lib::post_to_main_loop([label = window.label()] {
    if (lib::Window* found = lib::Shell::instance().window(label); found && found->gtk()) set_up(found->gtk());
  });
}

void set_up(GtkWindow* window) {
  GtkWidget* child = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
  if (!child || !GTK_IS_BOX(child) || g_object_get_data(G_OBJECT(window), flags_key)) return;
  GtkWidget* bar = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(child));
  for (GList* each = children; each && !bar; each = each->next) {
    if (GTK_IS_MENU_BAR(each->data)) bar = GTK_WIDGET(each->data);
  }
  g_list_free(children);
  if (!bar) return;
  watch(window, GTK_BOX(child), bar);
  into_title_bar(window, GTK_BOX(child), bar);
}

void watch(GtkWindow* window, GtkBox* box, GtkWidget* bar) {
  auto* flags = new Flags{window, bar};
  g_object_set_data_full(G_OBJECT(window), flags_key, flags, [](gpointer data) { delete static_cast<Flags*>(data); });
  gtk_widget_set_no_show_all(bar, TRUE);
  gtk_widget_hide(bar);
  // A hidden bar would switch every accelerator off; its sensitivity decides instead.
  g_signal_connect(bar, "can-activate-accel", G_CALLBACK(on_can_activate), nullptr);
  g_signal_connect(bar, "deactivate", G_CALLBACK(on_deactivate), flags);
  GList* children = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* each = children; each; each = each->next) {
    if (each->data == bar) continue;
    gtk_widget_add_events(GTK_WIDGET(each->data), GDK_BUTTON_PRESS_MASK);
    g_signal_connect(each->data, "button-press-event", G_CALLBACK(on_press_or_focus_out), flags);
  }
  g_list_free(children);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_press_or_focus_out), flags);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), flags);
  g_signal_connect(window, "key-release-event", G_CALLBACK(on_key_release), flags);
}

void into_title_bar(GtkWindow* window, GtkBox* box, GtkWidget* bar) {
  if (gtk_widget_get_realized(GTK_WIDGET(window))) return move_into_title_bar(window, box, bar);
  g_signal_connect_data(
      window, "realize", G_CALLBACK(on_realize), new Pending{box, bar},
      [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
}

GtkWidget* first(GtkWidget* bar) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  GtkWidget* found = nullptr;
  for (GList* each = children; each && !found; each = each->next) {
    if (GTK_IS_MENU_ITEM(each->data)) found = GTK_WIDGET(each->data);
  }
  g_list_free(children);
  return found;
}

GtkWidget* lettered(GtkWidget* bar, guint key) {
  const guint wanted = gdk_keyval_to_lower(key);
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  GtkWidget* found = nullptr;
  for (GList* each = children; each && !found; each = each->next) {
    if (!GTK_IS_MENU_ITEM(each->data)) continue;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(each->data));
    if (label && GTK_IS_LABEL(label) && gdk_keyval_to_lower(gtk_label_get_mnemonic_keyval(GTK_LABEL(label))) == wanted) {
      found = GTK_WIDGET(each->data);
    }
  }
  g_list_free(children);
  return found;
}

}  // namespace app::menu::hide
