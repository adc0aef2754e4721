// Windows with menu bars for the menu tests; they need a display and skip without one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/menu/hide.hh"
#include "app/menu/model.hh"
#include "app/menu/states.hh"
#include "words/current.hh"

namespace menu_test {

inline GtkWidget* submenu_of(GtkWidget* item);

namespace detail {

inline void find_bar(GtkWidget* widget, gpointer data) {
  auto** found = static_cast<GtkWidget**>(data);
  if (*found) return;
  if (GTK_IS_MENU_BAR(widget)) *found = widget;
  else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_bar, data);
}

inline GtkWidget* find_item(GtkWidget* shell, const std::string& id) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  GtkWidget* found = nullptr;
  for (GList* each = children; each && !found; each = each->next) {
    auto* widget = GTK_WIDGET(each->data);
    if (app::menu::id_of(widget) == id) found = widget;
    else if (GtkWidget* menu = GTK_IS_MENU_ITEM(widget) ? submenu_of(widget) : nullptr) found = detail::find_item(menu, id);
  }
  g_list_free(children);
  return found;
}

}  // namespace detail

inline GtkWidget* bar_in(GtkWindow* window) {
  GtkWidget* found = nullptr;
  gtk_container_forall(GTK_CONTAINER(window), detail::find_bar, &found);
  return found;
}

inline std::vector<std::string> child_ids(GtkWidget* menu) {
  std::vector<std::string> ids;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* each = children; each; each = each->next) {
    ids.push_back(GTK_IS_SEPARATOR_MENU_ITEM(each->data) ? "-" : app::menu::id_of(GTK_WIDGET(each->data)));
  }
  g_list_free(children);
  return ids;
}

inline GtkWidget* item_in(GtkWidget* bar, const std::string& id) { return detail::find_item(bar, id); }

inline GtkWidget* submenu_of(GtkWidget* item) { return gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)); }

inline std::string label_of(GtkWidget* item) {
  const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
  return label ? label : "";
}

inline std::string accel_of(GtkWidget* item) {
  GList* closures = gtk_widget_list_accel_closures(item);
  std::string name;
  for (GList* each = closures; each && name.empty(); each = each->next) {
    auto* closure = static_cast<GClosure*>(each->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    GtkAccelKey* key = gtk_accel_group_find(
        group, [](GtkAccelKey*, GClosure* found, gpointer wanted) -> gboolean { return found == wanted; }, closure);
    if (key) {
      gchar* text = gtk_accelerator_name(key->accel_key, key->accel_mods);
      name = text;
      g_free(text);
    }
  }
  g_list_free(closures);
  return name;
}

inline bool press(GtkWindow* window, guint key, GdkModifierType mods, GdkEventType type = GDK_KEY_PRESS, guint32 time = GDK_CURRENT_TIME) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key, &keys, &count);
  auto* event = reinterpret_cast<GdkEventKey*>(gdk_event_new(type));
  event->window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  event->send_event = TRUE;
  event->time = time;
  event->keyval = key;
  event->state = mods;
  event->hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
  event->group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
  gdk_event_set_device(reinterpret_cast<GdkEvent*>(event), gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  g_free(keys);
  const bool handled = gtk_widget_event(GTK_WIDGET(window), reinterpret_cast<GdkEvent*>(event));
  gdk_event_free(reinterpret_cast<GdkEvent*>(event));
  return handled;
}

/// Builds the menus in a language, records every id they run and makes windows showing them.
class WithBars : public ::testing::Test {
protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    use_language("en");
  }

  void TearDown() override {
    for (GtkWidget* window : windows_) gtk_widget_destroy(window);
    windows_.clear();
    menus_.reset();
    (void)words::set_language("en");
  }

  void use_language(const std::string& code) { ASSERT_TRUE(words::set_language(code).ok()); }

  app::menu::Menus& menus() {
    if (!menus_) {
      auto made = app::menu::make_menus([this](const std::string& id) { ran.push_back(id); });
      EXPECT_TRUE(made.ok());
      menus_ = made.value();
    }
    return *menus_;
  }

  /// A shown window whose box holds the bar and an entry standing for the web view, with the
  /// bar hidden as in the program; the entry has the focus and counts the keys it receives.
  /// A page given is the one the bar watches (it needs no place in the window).
  GtkWindow* make_window(WebKitWebView* page = nullptr) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    windows_.push_back(window);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    GtkWidget* bar = menus().model->attach(GTK_WINDOW(window), page);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    GtkWidget* entry = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(box), entry, TRUE, TRUE, 0);
    g_signal_connect(entry, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey*, gpointer count) -> gboolean {
                       ++*static_cast<int*>(count);
                       return FALSE;
                     }),
                     &entry_keys);
    gtk_widget_show_all(window);
    app::menu::hide::set_up(GTK_WINDOW(window));
    gtk_widget_grab_focus(entry);
    // A menu opened before the X server has mapped the window cannot take its grab and stays
    // shut, so the window is made only once it can be seen.
    wait_until([window] { return gdk_window_is_viewable(gtk_widget_get_window(window)); });
    settle();
    return GTK_WINDOW(window);
  }

  static void settle() {
    for (int i = 0; i < 50 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
  }

  /// Runs the main loop until the condition holds (at most 10 s).
  template <typename Ready>
  static void wait_until(Ready ready) {
    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    // Wakes the loop so the condition is looked at again even when no event comes.
    const guint tick = g_timeout_add(
        5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!ready() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    ASSERT_TRUE(ready()) << "timed out";
  }

  std::vector<std::string> ran;
  int entry_keys = 0;

private:
  std::optional<app::menu::Menus> menus_;
  std::vector<GtkWidget*> windows_;
};

}  // namespace menu_test
