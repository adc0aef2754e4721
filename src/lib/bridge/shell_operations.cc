#include "lib/bridge/shell_operations.hh"

#include "lib/bridge/dialogs.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"

namespace lib::bridge {

namespace {

Json size_of(int width, int height) { return Json{{"width", width}, {"height", height}}; }
Json position_of(int x, int y) { return Json{{"x", x}, {"y", y}}; }

bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state) != 0;
}

Outcome window_operation(Shell& shell, Window& window, const std::string& operation, const Args& args) {
  GtkWindow* gtk = window.gtk();
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk));
  if (operation == "set_title") {
    gtk_window_set_title(gtk, args.required<std::string>("title").c_str());
    return Outcome::none();
  }
  if (operation == "title") return Json(gtk_window_get_title(gtk) ? gtk_window_get_title(gtk) : "");
  if (operation == "show") {
    window.show();
    return Outcome::none();
  }
  if (operation == "close") {
    // Raised after this reply, as a close button would, so the page hears the request.
    const std::string label = window.label();
    post_to_main_loop([&shell, label] {
      if (Window* found = shell.window(label)) found->request_close();
    });
    return Outcome::none();
  }
  if (operation == "destroy") {
    const std::string label = window.label();
    post_to_main_loop([&shell, label] {
      if (Window* found = shell.window(label)) found->destroy();
    });
    return Outcome::none();
  }
  if (operation == "maximize") {
    gtk_window_maximize(gtk);
    return Outcome::none();
  }
  if (operation == "unmaximize") {
    gtk_window_unmaximize(gtk);
    return Outcome::none();
  }
  if (operation == "internal_toggle_maximize") {
    if (gtk_window_is_maximized(gtk)) gtk_window_unmaximize(gtk);
    else gtk_window_maximize(gtk);
    return Outcome::none();
  }
  if (operation == "set_fullscreen") {
    if (args.required<bool>("value")) gtk_window_fullscreen(gtk);
    else gtk_window_unfullscreen(gtk);
    return Outcome::none();
  }
  if (operation == "start_dragging") {
    gint x = 0, y = 0;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(gtk, 1, x, y, gtk_get_current_event_time());
    return Outcome::none();
  }
  if (operation == "is_fullscreen") return Json(has_state(gtk, GDK_WINDOW_STATE_FULLSCREEN));
  if (operation == "is_maximized") return Json(static_cast<bool>(gtk_window_is_maximized(gtk)));
  if (operation == "is_minimized") return Json(has_state(gtk, GDK_WINDOW_STATE_ICONIFIED));
  if (operation == "is_visible") return Json(window.is_visible());
  if (operation == "is_focused") return Json(static_cast<bool>(gtk_window_is_active(gtk)));
  if (operation == "is_decorated") return Json(static_cast<bool>(gtk_window_get_decorated(gtk)));
  if (operation == "is_resizable") return Json(static_cast<bool>(gtk_window_get_resizable(gtk)));
  if (operation == "is_closable") return Json(static_cast<bool>(gtk_window_get_deletable(gtk)));
  if (operation == "scale_factor") return Json(scale);
  if (operation == "inner_size") {
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(window.web_view()), &allocation);
    return size_of(allocation.width * scale, allocation.height * scale);
  }
  if (operation == "outer_size") {
    int width = 0, height = 0;
    gtk_window_get_size(gtk, &width, &height);
    return size_of(width * scale, height * scale);
  }
  if (operation == "outer_position") {
    int x = 0, y = 0;
    gtk_window_get_position(gtk, &x, &y);
    return position_of(x * scale, y * scale);
  }
  if (operation == "inner_position") {
    // Where the page's area begins on the screen, below the title bar and menu bar.
    int x = 0, y = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk))) gdk_window_get_origin(gdk, &x, &y);
    int within_x = 0, within_y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(window.web_view()), GTK_WIDGET(gtk), 0, 0, &within_x, &within_y);
    return position_of((x + within_x) * scale, (y + within_y) * scale);
  }
  return error::Error("window." + operation + " is not available");
}

Outcome event_operation(Window& window, const std::string& operation, const Args& args) {
  const std::string event = args.required<std::string>("event");
  if (operation == "listen" || operation == "unlisten") {
    if (event == "close-requested") window.set_close_intercepted(operation == "listen");
    return Outcome::none();
  }
  return error::Error("event." + operation + " is not available");
}

}  // namespace

std::optional<OperationName> parse_operation(const std::string& name) {
  constexpr std::string_view prefix = "plugin:";
  if (!name.starts_with(prefix)) return std::nullopt;
  const auto bar = name.find('|', prefix.size());
  if (bar == std::string::npos) return std::nullopt;
  return OperationName{name.substr(prefix.size(), bar - prefix.size()), name.substr(bar + 1)};
}

bool is_withheld(const OperationName& name) {
  return name.component == "event" && (name.operation == "emit" || name.operation == "emit_to");
}

void run_shell_operation(Shell& shell, const Request& request, Dispatcher::Respond respond) {
  const auto name = parse_operation(request.name);
  const auto fail = [&](const std::string& why) { respond(reply_of(Outcome(error::Error(why)))); };
  if (!name) return fail("Command " + request.name + " not found");
  if (!shell.context().grants.allows(request.label, name->component, name->operation) || is_withheld(*name)) {
    return fail(name->component + "." + name->operation + " not allowed for the window " + request.label);
  }
  Window* window = shell.window(request.label);
  if (!window) return fail("the window " + request.label + " is gone");
  Call call{shell, request.label, Args(request.name, request.args, {}, request.headers)};
  if (name->component == "dialog") {
    try {
      // A copy: when an argument is refused, ours answers.
      show_dialog(shell, request.label, name->operation, call.args, respond);
    } catch (const ArgumentFailure& failure) {
      // Nothing was shown, so the reply is still ours to give.
      fail(failure.message);
    } catch (const std::exception& failure) {
      fail(failure.what());
    }
    return;
  }
  respond(reply_of(run_command(
      [&](Call& each) -> Outcome {
        if (name->component == "window") return window_operation(shell, *window, name->operation, each.args);
        if (name->component == "event") return event_operation(*window, name->operation, each.args);
        if (name->component == "app") {
          const auto& manifest = shell.context().manifest;
          if (name->operation == "name") return Json(manifest.product_name);
          if (name->operation == "version") return Json(manifest.version);
          if (name->operation == "identifier") return Json(manifest.identifier);
        }
        return error::Error(name->component + "." + name->operation + " is not available");
      },
      call)));
}

}  // namespace lib::bridge
