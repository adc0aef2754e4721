/*
 * Registers the native operations that a page can call on its own window, on the program's
 * identity and on dialogs. A request first meets check_operation, which parses the name, asks the
 * grants and confirms that the calling window exists; a permitted name without a command is
 * answered by not_available. Window operations are plain functions in a table, and on_window wraps
 * each one so that it receives the window found by the request's label. They are registered as
 * synchronous, which keeps their GTK calls on the main thread, while dialogs are deferred until
 * they close.
 */
#include "lib/bridge/shell_operations.hh"

#include "lib/bridge/dialogs.hh"
#include "lib/geometry.hh"
#include "lib/main_loop.hh"
#include "lib/page_path.hh"
#include "lib/shell.hh"

namespace lib::bridge {

std::optional<OperationName> parse_operation(const std::string& name) {
  constexpr std::string_view prefix = "plugin:";
  if (!name.starts_with(prefix)) return std::nullopt;
  // The first bar after the prefix splits the name. In "plugin:window|set_title" the prefix takes
  // 7 characters and the bar is at 13, so the component is the 6 characters "window" and the
  // operation is what follows, "set_title". Later bars stay in the operation, and either part may
  // be empty.
  const auto bar = name.find('|', prefix.size());
  if (bar == std::string::npos) return std::nullopt;
  return OperationName{name.substr(prefix.size(), bar - prefix.size()), name.substr(bar + 1)};
}

bool is_withheld(const OperationName& name) {
  return name.component == "event" && (name.operation == "emit" || name.operation == "emit_to");
}

namespace {

Json size_of(int width, int height) { return Json{{"width", width}, {"height", height}}; }
Json position_of(int x, int y) { return Json{{"x", x}, {"y", y}}; }

// Reads the state GDK tracks for the window. A window that is not yet realized has no GdkWindow
// and counts as having none of the states.
bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

// Each operation on the calling window, by name.
using WindowOperation = Outcome (*)(Shell&, Window&, const Args&);

Json rect_of(const Rect& rect) { return Json{{"position", position_of(rect.x, rect.y)}, {"size", size_of(rect.width, rect.height)}}; }

Json monitor_of(const std::optional<Monitor>& monitor) {
  // No monitor is an answer, not a failure: the page receives null.
  if (!monitor) return nullptr;
  Json value = rect_of(monitor->area);
  value["name"] = monitor->name.empty() ? Json(nullptr) : Json(monitor->name);
  value["scaleFactor"] = monitor->scale;
  value["workArea"] = rect_of(monitor->work_area);
  return value;
}

// GTK measures in logical pixels; the size and position operations below multiply by this factor
// to answer in device pixels.
int scale_of(Window& window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window.gtk())); }

// The lambdas capture nothing, so they convert to plain function pointers; what an operation needs
// must come through its three parameters. A name listed twice would make registration throw.
const std::pair<const char*, WindowOperation> window_operations[] = {
    {"plugin:window|set_title",
     [](Shell&, Window& window, const Args& args) -> Outcome {
       GtkWindow* gtk = window.gtk();
       // A title names the document by its path's page text, whose escapes are no one's to read.
       gtk_window_set_title(gtk, lib::path::display(args.required<std::string>("title")).c_str());
       return Outcome::none();
     }},
    {"plugin:window|title",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       // GTK gives a null pointer for a window without a title, which the page sees as an empty
       // string.
       return Json(gtk_window_get_title(gtk) ? gtk_window_get_title(gtk) : "");
     }},
    {"plugin:window|show",
     [](Shell&, Window& window, const Args&) -> Outcome {
       window.show();
       return Outcome::none();
     }},
    {"plugin:window|close",
     [](Shell& shell, Window& window, const Args&) -> Outcome {
       // Raised after this reply, as a close button would, so the page hears the request.
       const std::string label = window.label();
       // Captures the label, not the window: the window may be gone when the task runs, and then
       // nothing happens.
       post_to_main_loop([&shell, label] {
         if (Window* found = shell.window(label)) found->request_close();
       });
       return Outcome::none();
     }},
    {"plugin:window|destroy",
     [](Shell& shell, Window& window, const Args&) -> Outcome {
       const std::string label = window.label();
       // Posted so the window is not destroyed while this operation and its reply still use it;
       // the label is looked up again for the same reason as in close.
       post_to_main_loop([&shell, label] {
         if (Window* found = shell.window(label)) found->destroy();
       });
       return Outcome::none();
     }},
    {"plugin:window|maximize",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       gtk_window_maximize(gtk);
       return Outcome::none();
     }},
    {"plugin:window|unmaximize",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       gtk_window_unmaximize(gtk);
       return Outcome::none();
     }},
    {"plugin:window|internal_toggle_maximize",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       if (gtk_window_is_maximized(gtk)) gtk_window_unmaximize(gtk);
       else gtk_window_maximize(gtk);
       return Outcome::none();
     }},
    {"plugin:window|set_fullscreen",
     [](Shell&, Window& window, const Args& args) -> Outcome {
       GtkWindow* gtk = window.gtk();
       if (args.required<bool>("value")) gtk_window_fullscreen(gtk);
       else gtk_window_unfullscreen(gtk);
       return Outcome::none();
     }},
    {"plugin:window|start_dragging",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       gint x = 0, y = 0;
       GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk));
       GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
       // The move drag wants the pointer's position on the root window, which the device reports
       // directly; the 1 passed below is the primary mouse button.
       gdk_device_get_position(pointer, nullptr, &x, &y);
       gtk_window_begin_move_drag(gtk, 1, x, y, gtk_get_current_event_time());
       return Outcome::none();
     }},
    {"plugin:window|is_fullscreen",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       // GTK 3 has no getter for this on GtkWindow, so the answer comes from the GDK state;
       // is_minimized does the same.
       return Json(has_state(gtk, GDK_WINDOW_STATE_FULLSCREEN));
     }},
    {"plugin:window|is_maximized",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       return Json(static_cast<bool>(gtk_window_is_maximized(gtk)));
     }},
    {"plugin:window|is_minimized",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       return Json(has_state(gtk, GDK_WINDOW_STATE_ICONIFIED));
     }},
    {"plugin:window|is_visible", [](Shell&, Window& window, const Args&) -> Outcome { return Json(window.is_visible()); }},
    {"plugin:window|is_focused",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       return Json(static_cast<bool>(gtk_window_is_active(gtk)));
     }},
    {"plugin:window|is_decorated",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       return Json(static_cast<bool>(gtk_window_get_decorated(gtk)));
     }},
    {"plugin:window|is_resizable",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       return Json(static_cast<bool>(gtk_window_get_resizable(gtk)));
     }},
    {"plugin:window|is_closable",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       return Json(static_cast<bool>(gtk_window_get_deletable(gtk)));
     }},
    {"plugin:window|theme",
     [](Shell&, Window&, const Args&) -> Outcome {
       // GTK 3 has one theme for the process; a window has none of its own.
       gboolean dark = FALSE;
       // Without default settings the flag keeps its FALSE, and the answer is "light".
       if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
       return Json(dark ? "dark" : "light");
     }},
    {"plugin:window|current_monitor",
     [](Shell&, Window& window, const Args&) -> Outcome { return monitor_of(geometry_of(window.gtk())->monitor()); }},
    {"plugin:window|primary_monitor",
     [](Shell&, Window& window, const Args&) -> Outcome { return monitor_of(geometry_of(window.gtk())->primary()); }},
    {"plugin:window|available_monitors",
     [](Shell&, Window& window, const Args&) -> Outcome {
       Json all = Json::array();
       for (const auto& monitor : geometry_of(window.gtk())->monitors()) all.push_back(monitor_of(monitor));
       return all;
     }},
    {"plugin:window|scale_factor", [](Shell&, Window& window, const Args&) -> Outcome { return Json(scale_of(window)); }},
    {"plugin:window|inner_size",
     [](Shell&, Window& window, const Args&) -> Outcome {
       const int scale = scale_of(window);
       GtkAllocation allocation;
       // Measures the web view alone, so the title bar and menu bar are left out. An allocation of
       // 800 by 600 at scale 2 is answered as 1600 by 1200.
       gtk_widget_get_allocation(GTK_WIDGET(window.web_view()), &allocation);
       return size_of(allocation.width * scale, allocation.height * scale);
     }},
    {"plugin:window|outer_size",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       const int scale = scale_of(window);
       int width = 0, height = 0;
       gtk_window_get_size(gtk, &width, &height);
       return size_of(width * scale, height * scale);
     }},
    {"plugin:window|outer_position",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       const int scale = scale_of(window);
       int x = 0, y = 0;
       gtk_window_get_position(gtk, &x, &y);
       return position_of(x * scale, y * scale);
     }},
    {"plugin:window|inner_position",
     [](Shell&, Window& window, const Args&) -> Outcome {
       GtkWindow* gtk = window.gtk();
       const int scale = scale_of(window);
       // Where the page's area begins on the screen, below the title bar and menu bar.
       int x = 0, y = 0;
       if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk))) gdk_window_get_origin(gdk, &x, &y);
       int within_x = 0, within_y = 0;
       // Adds the web view's offset inside the window to the window's origin before scaling. With
       // the origin at (100, 50), the web view at (0, 40) and scale 2, the answer is (200, 180).
       gtk_widget_translate_coordinates(GTK_WIDGET(window.web_view()), GTK_WIDGET(gtk), 0, 0, &within_x, &within_y);
       return position_of((x + within_x) * scale, (y + within_y) * scale);
     }},
};

void set_listened(Window& window, const Args& args, bool listened) {
  // Only this event changes anything on the native side. Other names are accepted without effect,
  // because events are delivered by script and no list of listeners is kept here.
  if (args.required<std::string>("event") == "close-requested") window.set_close_intercepted(listened);
}

// The grants of the calling window, in front of every operation; then the window must exist.
std::optional<std::string> check_operation(Shell& shell, const Request& request) {
  const auto name = parse_operation(request.name);
  if (!name) return "Command " + request.name + " not found";
  // The label was set by the transport from the window that sent the request, so a page cannot
  // borrow another window's grants by naming it. A withheld operation gets the same refusal as one
  // that was not granted.
  if (!shell.context().grants.allows(request.label, name->component, name->operation) || is_withheld(*name)) {
    return name->component + "." + name->operation + " not allowed for the window " + request.label;
  }
  // Asked last, so a missing window is reported only for an operation the label was allowed to
  // use.
  if (!shell.window(request.label)) return "the window " + request.label + " is gone";
  return std::nullopt;
}

// Granted but not built.
std::string not_available(const std::string& request_name) {
  // The result is used without a test because dispatch asks for this text only after
  // check_operation has passed, and that refuses names that do not parse.
  const auto name = parse_operation(request_name);
  return name->component + "." + name->operation + " is not available";
}

// An operation on the calling window, which the check in front has found.
Dispatcher::Command on_window(WindowOperation operation) {
  return [operation](Call& call) -> Outcome {
    // Looked up afresh for each call, so the wrapper never keeps a window pointer between
    // requests.
    Window* window = call.shell.window(call.label);
    if (!window) return error::Error("the window " + call.label + " is gone");
    return operation(call.shell, *window, call.args);
  };
}

// The pointer itself is captured, not a copy of the text, so the operation must be a string that
// outlives the dispatcher, such as a literal.
Dispatcher::Deferred dialog(const char* operation) {
  return [operation](Call& call, Dispatcher::Respond respond) {
    show_dialog(call.shell, call.label, operation, call.args, std::move(respond));
  };
}

}  // namespace

void register_shell_operations(Dispatcher& dispatcher) {
  // One gate covers the whole prefix, including "plugin:" names registered elsewhere in the same
  // dispatcher.
  dispatcher.add_gate("plugin:", check_operation, not_available);
  for (const auto& [name, operation] : window_operations) dispatcher.add_sync(name, on_window(operation));
  // Listening goes through on_window because the flag it sets belongs to the calling window.
  dispatcher.add_sync("plugin:event|listen", on_window([](Shell&, Window& window, const Args& args) -> Outcome {
                        set_listened(window, args, true);
                        return Outcome::none();
                      }));
  dispatcher.add_sync("plugin:event|unlisten", on_window([](Shell&, Window& window, const Args& args) -> Outcome {
                        set_listened(window, args, false);
                        return Outcome::none();
                      }));
  // The identity operations use only the shell's manifest, so they take the call directly without
  // on_window; the gate still applies to them.
  dispatcher.add_sync("plugin:app|name", [](Call& call) -> Outcome { return Json(call.shell.context().manifest.product_name); });
  dispatcher.add_sync("plugin:app|version", [](Call& call) -> Outcome { return Json(call.shell.context().manifest.version); });
  dispatcher.add_sync("plugin:app|identifier", [](Call& call) -> Outcome { return Json(call.shell.context().manifest.identifier); });
  // Deferred, so the main loop keeps running while the dialog is open and the reply follows the
  // user's choice.
  dispatcher.add_deferred("plugin:dialog|message", dialog("message"));
  dispatcher.add_deferred("plugin:dialog|open", dialog("open"));
  dispatcher.add_deferred("plugin:dialog|save", dialog("save"));
}

}  // namespace lib::bridge
