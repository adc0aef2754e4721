// The look commands of the pages; each addresses the calling window.
#include "lib/bridge/dispatcher.hh"
#include "lib/geometry.hh"
#include "lib/gtk_main.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "window/appearance/appearance.hh"
#include "window/appearance/platform.hh"
#include "window/appearance/theme.hh"

namespace window::appearance {

namespace {

using lib::bridge::Call;
using lib::bridge::Json;
using lib::bridge::Outcome;

// The bytes go in as red, green, blue, the index order that the style text and the web view colour
// read them in.
Rgb colour_of(const Call& call) {
  return Rgb{call.args.required<std::uint8_t>("red"), call.args.required<std::uint8_t>("green"), call.args.required<std::uint8_t>("blue")};
}

// Scales the bytes to the 0 to 1 range of GdkRGBA, so 27 becomes about 0.106 and 255 becomes 1.
// This colours the web view itself; the window behind it gets its colour from the CSS state
// through change_background.
void set_background_now(lib::Window& window, const Rgb& colour) {
  // Opaque: the page does not paint a background of its own everywhere yet, and a transparent
  // view over a window without one shows black.
  const GdkRGBA page{colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0, 1};
  webkit_web_view_set_background_color(window.web_view(), &page);
}

std::optional<double> density_now(lib::Shell& shell, const std::string& label) {
  // The first lambda finds the GTK window and the second reads its monitor. Two kinds of absence
  // fold into one below: no result from on_main, and a result that is itself none.
  auto density = lib::gtk_main::on_main<std::optional<double>>(
      [&shell, label]() -> GtkWindow* {
        lib::Window* window = shell.window(label);
        return window ? window->gtk() : nullptr;
      },
      [](GtkWindow* gtk) -> std::optional<double> {
        // A widget has no GdkWindow until it is realized, so a window asked too early has no
        // monitor and gives none.
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk));
        GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(gtk)), gdk) : nullptr;
        if (!monitor) return std::nullopt;
        GdkRectangle geometry{};
        gdk_monitor_get_geometry(monitor, &geometry);
        return platform::density_of(geometry.width, gdk_monitor_get_width_mm(monitor));
      });
  return density ? density.value() : std::nullopt;
}

}  // namespace

// The window is ignored because GTK keeps one dark preference for the whole process.
bool is_dark(lib::Window&) { return theme::is_dark_now(); }

void paint(lib::Window& window, bool dark) {
  const std::uint8_t shade = dark ? 27 : 255;
  const Rgb colour{shade, shade, shade};
  set_background_now(window, colour);
  // Unlike the commands below, this touches the CSS state directly instead of posting it, so paint
  // has to run on the main thread.
  change_background(lib::Shell::instance(), window.label(), colour);
  change_title_bar(lib::Shell::instance(), window.label(), colour, false);
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_sync("set_title_bar", [](Call& call) -> Outcome {
    const Rgb colour = colour_of(call);
    const bool fading = call.args.optional<bool>("fading").value_or(false);
    lib::Shell* shell = &call.shell;
    // The step runs after this handler may have returned, so it copies the label and colour and
    // keeps no reference to the call. The shell is held by pointer and must outlive the step.
    lib::post_to_main_loop([shell, label = call.label, colour, fading] { change_title_bar(*shell, label, colour, fading); });
    return Outcome::none();
  });
  dispatcher.add_sync("set_background", [](Call& call) -> Outcome {
    const Rgb colour = colour_of(call);
    if (lib::Window* window = call.shell.window(call.label)) set_background_now(*window, colour);
    lib::Shell* shell = &call.shell;
    lib::post_to_main_loop([shell, label = call.label, colour] { change_background(*shell, label, colour); });
    return Outcome::none();
  });
  dispatcher.add_sync("set_theme", [](Call& call) -> Outcome {
    const Json value = call.args.value("theme");
    // A value that is not a string, such as null, becomes none, which choice_of turns into
    // following the system.
    const theme::Choice choice = theme::choice_of(value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt);
    lib::post_to_main_loop([choice] { theme::choose(choice); });
    // GTK 3 has one theme for the process, which the step above sets; a window has none of its own.
    if (!call.shell.window(call.label)) return error::Error("the window " + call.label + " is gone");
    return Outcome::none();
  });
  dispatcher.add_sync("set_title_hidden", [](Call& call) -> Outcome {
    (void)call.args.optional<bool>("hidden");
    return Outcome::none();
  });
  // Answers with the last stored radius; later changes reach the page as the "corners" event sent
  // after a draw.
  dispatcher.add_sync("window_corners", [](Call& call) -> Outcome { return Json(corners_of(call.label)); });
  // system_accent blocks on the session bus, so it is registered as async. The page gets null when
  // there is no usable colour.
  dispatcher.add_async("system_accent", [](Call&) -> Outcome {
    const auto accent = platform::system_accent();
    return accent ? Json(*accent) : Json(nullptr);
  });
  dispatcher.add_async("screen_density", [](Call& call) -> Outcome {
    const auto density = density_now(call.shell, call.label);
    return density ? Json(*density) : Json(nullptr);
  });
}

}  // namespace window::appearance
