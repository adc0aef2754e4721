/*
 * Reads the desktop's accent colour from the settings portal on the session bus and turns a
 * monitor's size into a density. The accent comes in two ways, a single question in system_accent
 * and a subscription in watch_accent. Both strip nested variants and end in accent_text, which
 * formats the bytes accent_of has checked. Unusable input becomes none instead of a default
 * colour. GVariant references are counted by hand, so a new early return has to release what is
 * held at that point.
 */
#include "window/appearance/platform.hh"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gio/gio.h>

#include "lib/bridge/events.hh"
#include "lib/gobject_ptr.hh"

namespace window::appearance::platform {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* accent_key = "accent-color";
constexpr int portal_timeout_ms = 1000;

// Variants wrapped in variants, as the portal's replies nest them.
GVariant* unwrapped(GVariant* value) {
  // Starts with a reference of its own so the loop can drop the current layer at each step. The
  // caller keeps its reference to `value` and must release the one returned.
  GVariant* inner = g_variant_ref(value);
  while (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  return inner;
}

}  // namespace

std::optional<std::array<std::uint8_t, 3>> accent_of(GVariant* value) {
  // More than three children are accepted and the rest ignored.
  if (!value || !g_variant_is_container(value) || !g_variant_is_of_type(value, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(value) < 3) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 3> bytes{};
  for (gsize i = 0; i < 3; ++i) {
    GVariant* child = g_variant_get_child_value(value, i);
    const bool is_double = g_variant_is_of_type(child, G_VARIANT_TYPE_DOUBLE);
    const double number = is_double ? g_variant_get_double(child) : std::nan("");
    g_variant_unref(child);
    // The negated range test also rejects NaN, which fails both comparisons. One bad component
    // discards the whole colour; the child is already released here.
    if (!is_double || !(number >= 0 && number <= 1)) return std::nullopt;
    // Rounds to the nearest byte: 0.2 becomes 51, 0.5 gives 127.5 and becomes 128, and 1 becomes
    // 255.
    bytes[i] = static_cast<std::uint8_t>(std::clamp(std::round(number * 255), 0.0, 255.0));
  }
  return bytes;
}

std::optional<std::string> accent_text(GVariant* value) {
  const auto bytes = accent_of(value);
  if (!bytes) return std::nullopt;
  // Room for "#", six digits and the terminator: 51, 128, 255 gives "#3380ff".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", (*bytes)[0], (*bytes)[1], (*bytes)[2]);
  return std::string(text);
}

std::optional<double> density_of(int width_pixels, int width_millimetres) {
  // Monitors can report no physical size, and a zero width would divide by zero.
  if (width_millimetres <= 0 || width_pixels <= 0) return std::nullopt;
  // Millimetres become inches first: 1920 pixels over 344 mm is 13.54 inches, so about 141.8 per
  // inch. With 16 mm the result would be 3048, which the range below refuses.
  const double density = width_pixels / (width_millimetres / 25.4);
  if (!(density >= 20 && density <= 600)) return std::nullopt;
  return density;
}

std::optional<std::optional<std::string>> accent_change(const char* key, GVariant* value) {
  if (!key || std::string_view(key) != accent_key) return std::nullopt;
  GVariant* inner = value ? unwrapped(value) : nullptr;
  auto text = accent_text(inner);
  if (inner) g_variant_unref(inner);
  // This fills the outer optional even when the text is none, so callers can tell an accent that
  // does not convert from a change of another key.
  return text;
}

std::optional<std::string> system_accent() {
  lib::GErrorPtr error;
  GDBusProxy* proxy =
      g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SESSION,
                                    GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS |
                                                    G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION),
                                    nullptr, portal_name, portal_path, settings_interface, nullptr, error.out());
  if (!proxy) return std::nullopt;
  const auto owned = lib::GObjectPtr<GDBusProxy>::adopt(proxy);
  // The call consumes the floating parameter variant, so it needs no release. A timeout, an absent
  // portal and an unknown method all come back as a null reply.
  GVariant* reply = g_dbus_proxy_call_sync(proxy, "ReadOne", g_variant_new("(ss)", appearance_namespace, accent_key),
                                           G_DBUS_CALL_FLAGS_NONE, portal_timeout_ms, nullptr, nullptr);
  if (!reply) return std::nullopt;
  std::optional<std::string> text;
  if (g_variant_n_children(reply) > 0) {
    GVariant* first = g_variant_get_child_value(reply, 0);
    // The reply is a tuple whose first child is a variant, and some replies wrap the value once
    // more; both shapes end at the same inner value.
    GVariant* inner = unwrapped(first);
    text = accent_text(inner);
    if (inner) g_variant_unref(inner);
    g_variant_unref(first);
  }
  g_variant_unref(reply);
  return text;
}

void watch_accent(lib::Shell& shell) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  // Held for the life of the process: the watch has no end.
  g_dbus_connection_signal_subscribe(
      bus, portal_name, settings_interface, "SettingChanged", portal_path, appearance_namespace, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
        // Checked first because g_variant_get demands a matching type.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // The "&s" strings are borrowed from `parameters` and must not be freed, while the "v"
        // value is a new reference that is released at the end.
        g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
        if (const auto change = accent_change(key, value)) {
          lib::bridge::emit_all(*static_cast<lib::Shell*>(data), "accent",
                                *change ? lib::bridge::Json(**change) : lib::bridge::Json(nullptr));
        }
        if (value) g_variant_unref(value);
      },
      &shell, nullptr);
}

}  // namespace window::appearance::platform
