/*
 * Checks what decides a window's look: the CSS built for its title bar, background and corners,
 * the choice of light or dark, the accent colour, the screen density and the background during a
 * resize. Many of the tests compare plain results with expected values. The rest work against live
 * GTK settings, an offscreen window, a private D-Bus session or a running timer, and those that
 * need a display skip without one. Changes of settings, D-Bus calls and timers are delivered
 * through the main loop, so these tests turn it themselves before they look at the outcome.
 */
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include <gio/gio.h>

#include <gtest/gtest.h>

#include "window/appearance/platform.hh"
#include "window/appearance/style.hh"
#include "window/appearance/theme.hh"

namespace {

using window::appearance::Look;
namespace theme = window::appearance::theme;
namespace platform = window::appearance::platform;

// The whole text is compared, so a change to any selector, property or their order shows up here.
// The last rule has to follow the one that rounds the corners, because it squares them again for
// maximized, fullscreen and tiled windows.
TEST(WindowStyle, SelectsOnlyItsWindowInTheFixedOrder) {
  Look look;
  look.title_bar = {27, 27, 27};
  // This colour must not appear in the text: without resizing set, the background rule says none,
  // which the expected string confirms.
  look.background = {10, 20, 30};
  look.corners = 8;
  EXPECT_EQ(window::appearance::style_text("main", look),
            "window#main headerbar.default-decoration, window#main headerbar.default-decoration:backdrop, window#main menubar, "
            "window#main menubar:backdrop { background-image: none; background-color: rgb(27, 27, 27); transition: none; "
            "border-bottom-color: transparent; box-shadow: none; }\n"
            "window#main.background { background: none; }\n"
            "window#main decoration, window#main.background { border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }\n"
            "window#main.maximized decoration, window#main.fullscreen decoration, window#main.tiled decoration, "
            "window#main.tiled-top decoration, window#main.tiled-right decoration, window#main.tiled-bottom decoration, "
            "window#main.tiled-left decoration, window#main.solid-csd decoration, window#main.background.maximized, "
            "window#main.background.fullscreen, window#main.background.tiled, window#main.background.tiled-top, "
            "window#main.background.tiled-right, window#main.background.tiled-bottom, window#main.background.tiled-left, "
            "window#main.background.solid-csd { border-radius: 0; }\n");
}

TEST(WindowStyle, FadesAndShowsThePageColourOnlyWhenAsked) {
  Look look;
  look.fading = true;
  look.resizing = true;
  look.background = {1, 2, 3};
  // Another label than "main" shows that the selectors are built from the argument; the search for
  // "window#main" further down must then find nothing.
  const std::string text = window::appearance::style_text("document-3", look);
  EXPECT_NE(text.find("transition: background-color 275ms cubic-bezier(0.25, 0.1, 0.25, 1);"), std::string::npos);
  EXPECT_NE(text.find("window#document-3.background { background: rgb(1, 2, 3); }"), std::string::npos);
  EXPECT_EQ(text.find("window#main"), std::string::npos);
}

TEST(WindowTheme, ChoosesLightDarkOrTheSystem) {
  EXPECT_EQ(theme::choice_of("dark"), theme::Choice::dark);
  EXPECT_EQ(theme::choice_of("light"), theme::Choice::light);
  // The match is exact, so a capital letter already makes the text unknown, and unknown text falls
  // back to the system's choice just as a missing one does.
  EXPECT_EQ(theme::choice_of("Dark"), theme::Choice::system);
  EXPECT_EQ(theme::choice_of(std::nullopt), theme::Choice::system);
  struct Case {
    theme::Choice choice;
    std::optional<std::string> scheme;
    bool dark;
  };
  // A fixed choice wins over the desktop's scheme, which the first two cases set to the opposite
  // or to neutral. Under the system choice only "prefer-dark" gives dark; "default" and a missing
  // scheme both count as light.
  const Case cases[] = {
      {theme::Choice::dark, "default", true},       {theme::Choice::light, "prefer-dark", false},
      {theme::Choice::system, "prefer-dark", true}, {theme::Choice::system, "prefer-light", false},
      {theme::Choice::system, "default", false},    {theme::Choice::system, std::nullopt, false},
  };
  for (const auto& each : cases) EXPECT_EQ(theme::is_dark(each.choice, each.scheme), each.dark);
  EXPECT_EQ(theme::without_dark("Adwaita-dark"), "Adwaita");
  // No value means there was no suffix to remove, so a caller can tell an already light name from
  // a shortened one. The next case shows that an empty string is a real result and not the same as
  // no value.
  EXPECT_EQ(theme::without_dark("Adwaita"), std::nullopt);
  EXPECT_EQ(theme::without_dark("-dark"), "");
}

// Settings in memory: the desktop's colour scheme changes while the program runs.
TEST(WindowThemeOnScreen, FollowsTheDesktopWhileRunningAndShortensADarkThemeForLight) {
  // Run under its own display with settings in memory; never against the user's own settings.
  if (g_strcmp0(g_getenv("GSETTINGS_BACKEND"), "memory") != 0) GTEST_SKIP() << "settings not in memory";
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  GtkSettings* settings = gtk_settings_get_default();
  GSettings* desktop = g_settings_new("org.gnome.desktop.interface");
  // Starts from a known scheme, since the backend in memory is shared by whatever else runs in
  // this process.
  g_settings_set_string(desktop, "color-scheme", "default");
  const auto prefers_dark = [&] {
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return bool(dark);
  };
  // Handles events until none are pending, without blocking. A changed setting reaches its
  // listeners through this loop, so checks made before it ran could still see the old value.
  const auto spin = [] {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  };

  // Choosing the system reads the scheme at once, so no spin is needed before the first check.
  // Afterwards the changes of the scheme have to arrive without another call to choose.
  theme::choose(theme::Choice::system);
  EXPECT_FALSE(prefers_dark());
  g_settings_set_string(desktop, "color-scheme", "prefer-dark");
  spin();
  EXPECT_TRUE(prefers_dark());
  g_settings_set_string(desktop, "color-scheme", "default");
  spin();
  EXPECT_FALSE(prefers_dark());

  // A dark theme name would stay dark even with the dark preference off, so choosing light has to
  // shorten the name as well.
  g_object_set(settings, "gtk-theme-name", "Adwaita-dark", nullptr);
  theme::choose(theme::Choice::light);
  gchar* name = nullptr;
  g_object_get(settings, "gtk-theme-name", &name, nullptr);
  EXPECT_STREQ(name, "Adwaita");
  // g_object_get returns a new copy of a string property, so it is freed before the variable is
  // used for the next read.
  g_free(name);
  theme::choose(theme::Choice::dark);
  EXPECT_TRUE(prefers_dark());
  g_object_get(settings, "gtk-theme-name", &name, nullptr);
  EXPECT_STRNE(name, "Adwaita-dark") << "reset to the default, not the name set by hand";
  g_free(name);
  // Dark by choice stays dark whatever the desktop says.
  g_settings_set_string(desktop, "color-scheme", "prefer-light");
  spin();
  EXPECT_TRUE(prefers_dark());
  // The GTK settings object belongs to the whole process, so the fixed dark choice is not left
  // behind for later tests.
  theme::choose(theme::Choice::system);
  g_object_unref(desktop);
}

TEST(Accent, PortalColoursBecomeColourTexts) {
  struct Case {
    const char* what;
    GVariant* value;
    std::optional<std::string> expected;
  };
  // Channels from 0 to 1 are scaled to 255 and rounded: 0.2078 gives 52.99, so 53 or hex 35, and
  // 0.5176 gives 131.99, so 132 or hex 84. Exact halves go up, 0.5 to 1 and 1.5 to 2. A channel
  // outside the range or not a number refuses the whole colour instead of being clamped. The
  // children must be doubles and at least three; a fourth is ignored.
  const Case cases[] = {
      {"blue", g_variant_new("(ddd)", 0.2078, 0.5176, 0.8941), "#3584e4"},
      {"white", g_variant_new("(ddd)", 1.0, 1.0, 1.0), "#ffffff"},
      {"black with a fourth child", g_variant_new("(dddd)", 0.0, 0.0, 0.0, 5.0), "#000000"},
      {"halves away from zero", g_variant_new("(ddd)", 0.5 / 255, 1.5 / 255, 0.0), "#010200"},
      {"over one", g_variant_new("(ddd)", 1.2, 0.5, 0.5), std::nullopt},
      {"below zero", g_variant_new("(ddd)", -0.1, 0.5, 0.5), std::nullopt},
      {"not a number", g_variant_new("(ddd)", std::nan(""), 0.5, 0.5), std::nullopt},
      {"integers", g_variant_new("(iii)", 1, 1, 1), std::nullopt},
      {"two children", g_variant_new("(dd)", 1.0, 1.0), std::nullopt},
      {"a string", g_variant_new_string("#3584e4"), std::nullopt},
  };
  for (const auto& each : cases) {
    // New variants are floating, with no owner yet. Sinking the reference makes this loop the
    // owner, so the code under test can take and drop references of its own without freeing the
    // value early.
    g_variant_ref_sink(each.value);
    EXPECT_EQ(platform::accent_text(each.value), each.expected) << each.what;
    g_variant_unref(each.value);
  }
}

TEST(Density, LogicalPixelsPerInchWithinReason) {
  // Pixels are divided by the length in inches, at 25.4 mm each: 1920 / (527 / 25.4) = 92.54. A
  // length of zero or less gives no value, which also avoids dividing by zero. Results that no
  // real screen would have, such as 12.2 and 914, are refused too.
  EXPECT_NEAR(platform::density_of(1920, 527).value_or(0), 92.54, 0.01);
  EXPECT_EQ(platform::density_of(1920, 0), std::nullopt);
  EXPECT_EQ(platform::density_of(1920, -3), std::nullopt);
  EXPECT_EQ(platform::density_of(12, 25), std::nullopt);   // 12.2
  EXPECT_EQ(platform::density_of(900, 25), std::nullopt);  // 914
  EXPECT_NEAR(platform::density_of(600, 127).value_or(0), 120, 1e-9);
}

}  // namespace

namespace {

// The style text as GTK reads it: a header bar of the window takes the title-bar colour, and
// one of another window keeps its own.
TEST(WindowStyleOnScreen, ColoursOnlyTheHeaderBarOfItsOwnWindow) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  // Draws a header bar in an offscreen window of the given name and returns the colour of one
  // pixel as 0xRRGGBB. The widget name is what the CSS selector matches after the #, so the name
  // decides whether the style applies.
  const auto pixel_of = [](const char* name) {
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_widget_set_name(window, name);
    GtkWidget* bar = gtk_header_bar_new();
    // The style selects header bars of this class only; without it the rule would not match and
    // the colour would never show.
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "default-decoration");
    gtk_widget_set_size_request(bar, 80, 40);
    gtk_container_add(GTK_CONTAINER(window), bar);
    gtk_widget_show_all(window);
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    cairo_surface_t* surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window));
    // Copying into an image surface gives a known pixel layout and direct access to the data,
    // whatever kind of surface the offscreen window uses.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 80, 40);
    cairo_t* cairo = cairo_create(image);
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached memory.
    cairo_surface_flush(image);
    const auto* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Row 20 is the middle of the 40 pixel bar and column 5 lies inside its left edge. The stride
    // is in bytes, so the row is added before the cast and the column after it.
    const auto* at = reinterpret_cast<const std::uint32_t*>(data + 20 * stride) + 5;
    // RGB24 stores a pixel in 32 bits and leaves the top eight undefined, so they are masked off
    // before comparing.
    const std::uint32_t value = *at & 0xffffff;
    cairo_surface_destroy(image);
    gtk_widget_destroy(window);
    return value;
  };
  Look look;
  // Three different channels reveal a swapped order: 27, 40 and 200 are hex 1b, 28 and c8, the
  // value expected below.
  look.title_bar = {27, 40, 200};
  GtkCssProvider* provider = gtk_css_provider_new();
  ASSERT_TRUE(gtk_css_provider_load_from_data(provider, window::appearance::style_text("main", look).c_str(), -1, nullptr));
  // One step above the application priority lets this style win over providers added at that
  // level. It applies to the whole screen, so it is removed at the end to keep it away from other
  // windows.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  EXPECT_EQ(pixel_of("main"), 0x1b28c8u);
  EXPECT_NE(pixel_of("document-1"), 0x1b28c8u);
  gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider));
  g_object_unref(provider);
}

}  // namespace

namespace {

TEST(Accent, OnlyTheAccentKeyOfAChangeIsTold) {
  GVariant* blue = g_variant_ref_sink(g_variant_new_variant(g_variant_new("(ddd)", 0.2078, 0.5176, 0.8941)));
  GVariant* scheme = g_variant_ref_sink(g_variant_new_variant(g_variant_new_uint32(1)));
  // The outer optional tells whether the change concerns the accent at all, the inner one holds
  // the colour. An accent key with an unusable value therefore gives an outer value with nothing
  // inside, meaning the accent is gone, while another key or a null key gives no outer value.
  EXPECT_EQ(platform::accent_change("accent-color", blue), std::optional<std::optional<std::string>>("#3584e4"));
  EXPECT_EQ(platform::accent_change("accent-color", scheme), std::make_optional(std::optional<std::string>()));
  EXPECT_EQ(platform::accent_change("color-scheme", blue), std::nullopt);
  EXPECT_EQ(platform::accent_change(nullptr, blue), std::nullopt);
  g_variant_unref(blue);
  g_variant_unref(scheme);
}

// A portal of our own on a private session bus answers ReadOne as the desktop's does.
TEST(Accent, AsksThePortalOnTheSessionBus) {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  // The private bus must be up before anything asks for the session bus, because GLib keeps one
  // shared connection per process. The first question below finds no portal there and has to come
  // back without a colour.
  g_test_dbus_up(bus);
  EXPECT_EQ(platform::system_accent(), std::nullopt) << "no portal";

  static const char* xml =
      "<node><interface name='org.freedesktop.portal.Settings'><method name='ReadOne'>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/></method></interface></node>";
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(connection, nullptr);
  // The handler is a plain C callback and its lambda cannot capture, so it can only reach this
  // list because the list is static.
  static std::vector<std::string> asked;
  const GDBusInterfaceVTable table{[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                                      GDBusMethodInvocation* call, gpointer) {
                                     // The & in the format borrows the strings from the
                                     // parameters, so they are copied into the list before the
                                     // call is answered.
                                     const gchar *space = nullptr, *key = nullptr;
                                     g_variant_get(parameters, "(&s&s)", &space, &key);
                                     asked.push_back(std::string(space) + " " + key);
                                     g_dbus_method_invocation_return_value(
                                         call, g_variant_new("(v)", g_variant_new("(ddd)", 0.2078, 0.5176, 0.8941)));
                                   },
                                   nullptr,
                                   nullptr,
                                   {}};
  // The object is registered before the name is taken, so a caller that finds the name also finds
  // the object behind it.
  const guint object = g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop", node->interfaces[0], &table,
                                                         nullptr, nullptr, nullptr);
  const guint name = g_bus_own_name_on_connection(connection, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                                  nullptr, nullptr, nullptr);
  // The portal answers on this thread's main loop, so the question comes from another thread.
  auto answer = std::async(std::launch::async, [] { return platform::system_accent(); });
  while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(answer.get(), "#3584e4");
  // Exactly one call with this namespace and key must have arrived; a repeated or different
  // question would change the list.
  EXPECT_EQ(asked, (std::vector<std::string>{"org.freedesktop.appearance accent-color"}));

  g_bus_unown_name(name);
  g_dbus_connection_unregister_object(connection, object);
  g_dbus_node_info_unref(node);
  // The reference has to go before the bus is taken down, because g_test_dbus_down waits for the
  // shared connection to be destroyed.
  g_object_unref(connection);
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

}  // namespace

namespace {

// The page colour shows from the first size change until the last one has settled.
TEST(WindowResizing, ReloadsAtTheFirstChangeAndOnceSettled) {
  std::vector<bool> reloads;
  // The callback needs the object that is still being constructed, so it goes through this
  // pointer. It is set right after construction and before the first size arrives, and the
  // callback must not run earlier.
  window::appearance::Resizing* seen = nullptr;
  window::appearance::Resizing resizing([&] { reloads.push_back(seen->is_resizing()); }, 30);
  seen = &resizing;
  resizing.configured(800, 600);
  resizing.configured(800, 600);
  EXPECT_EQ(reloads, (std::vector<bool>{true})) << "the same size again changes nothing";
  resizing.configured(810, 600);
  resizing.configured(820, 610);
  EXPECT_EQ(reloads, (std::vector<bool>{true})) << "changes within the wait reload nothing more";
  while (resizing.is_resizing()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(reloads, (std::vector<bool>{true, false})) << "settled: the background is none again";
  // The last size is remembered after settling, so the same size again is not taken for the start
  // of a new resize.
  resizing.configured(820, 610);
  EXPECT_FALSE(resizing.is_resizing()) << "an unchanged size starts no wait";
}

}  // namespace
