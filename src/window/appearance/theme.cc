/*
 * Keeps the GTK settings of the process in line with the chosen theme, or with the desktop's
 * colour scheme when the choice is system. choose stores the choice, connects the watches the
 * first time and calls apply. The watches call apply again, which works from the stored choice and
 * not from what the signal carried.
 */
#include "window/appearance/theme.hh"

#include <gio/gio.h>

#include "lib/gobject_ptr.hh"

namespace window::appearance::theme {

namespace {

constexpr const char* interface_schema = "org.gnome.desktop.interface";
constexpr std::string_view dark_ending = "-dark";

// Process-wide, main thread only.
Choice current = Choice::system;
// True while gtk-theme-name holds the shortened name set by apply, so that apply resets nothing
// but its own override.
bool dark_suffix_removed = false;
bool theme_watch_connected = false;
GSettings* desktop = nullptr;

// Looked up first: making settings for a missing schema aborts the program.
GSettings* desktop_settings() {
  static bool tried = false;
  if (tried) return desktop;
  // Set before the lookup, so a failure is remembered too and later calls return the null pointer.
  tried = true;
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, interface_schema, TRUE);
  if (!schema) return nullptr;
  // Reading a key the schema lacks would abort as well, so the key is checked before the settings
  // are made.
  if (g_settings_schema_has_key(schema, "color-scheme")) desktop = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  return desktop;
}

void apply(GtkSettings* settings) {
  // Undone for system as well as dark, so the desktop's own theme name is seen again.
  // "Adwaita-dark" becomes "Adwaita" under light, and choosing dark brings "Adwaita-dark" back.
  if (current != Choice::light && dark_suffix_removed) {
    dark_suffix_removed = false;
    gtk_settings_reset_property(settings, "gtk-theme-name");
  }
  const bool dark = is_dark(current, desktop_color_scheme());
  if (!dark) {
    gchar* raw = nullptr;
    g_object_get(settings, "gtk-theme-name", &raw, nullptr);
    lib::GCharPtr name(raw);
    if (name) {
      // A theme whose name ends in "-dark" looks dark whatever the preference says, so light needs
      // the plain name as well.
      if (auto shorter = without_dark(name.get())) {
        g_object_set(settings, "gtk-theme-name", shorter->c_str(), nullptr);
        dark_suffix_removed = true;
      }
    }
  }
  gboolean prefers = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefers, nullptr);
  // Written on a difference only: the notify handler calls apply again, and an unconditional write
  // would recurse without end. The nested call finds the values equal and stops.
  if (bool(prefers) != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace

Choice choice_of(const std::optional<std::string>& theme) {
  if (theme == "dark") return Choice::dark;
  if (theme == "light") return Choice::light;
  return Choice::system;
}

bool is_dark(Choice choice, const std::optional<std::string>& color_scheme) {
  if (choice != Choice::system) return choice == Choice::dark;
  // An unknown scheme compares unequal, so it counts as light.
  return color_scheme == "prefer-dark";
}

std::optional<std::string> without_dark(const std::string& name) {
  if (!name.ends_with(dark_ending)) return std::nullopt;
  return name.substr(0, name.size() - dark_ending.size());
}

std::optional<std::string> desktop_color_scheme() {
  GSettings* settings = desktop_settings();
  if (!settings) return std::nullopt;
  lib::GCharPtr value(g_settings_get_string(settings, "color-scheme"));
  return value ? std::optional<std::string>(value.get()) : std::nullopt;
}

void choose(Choice choice) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Stored before the watches and apply, which read it. Without GTK settings the function has
  // already returned and the old choice stays.
  current = choice;
  if (!theme_watch_connected) {
    theme_watch_connected = true;
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(+[](GtkSettings* changed, GParamSpec*, gpointer) { apply(changed); }), nullptr);
    // The desktop switching its colour scheme while the program runs is followed too.
    if (GSettings* own = desktop_settings()) {
      g_signal_connect(own, "changed::color-scheme", G_CALLBACK(+[](GSettings*, const char*, gpointer) {
                         if (GtkSettings* each = gtk_settings_get_default()) apply(each);
                       }),
                       nullptr);
    }
  }
  apply(settings);
}

bool is_dark_now() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean prefers = FALSE;
  // Reads the live GTK flag and not the stored choice, so it also answers before choose has run.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefers, nullptr);
  return prefers;
}

}  // namespace window::appearance::theme
