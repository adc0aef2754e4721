/*
 * Runs the GTK application and ties its windows, web context and bridge together. The constructor
 * connects the GLib signals, `run` hands control to GLib, and the startup signal then builds the
 * web context, the manifest's window and the program's own setup, in that order. From then on
 * control arrives through callbacks that carry the `Shell` pointer: command lines, page requests
 * of the program's scheme and automation sessions. Windows report back through `report` and
 * `forget`, and `windows_` is both their owner and the table that the lookups walk.
 */
#include "lib/shell.hh"

#include <algorithm>
#include <cstdio>

#include "lib/bridge/events.hh"
#include "lib/bridge/shell_operations.hh"
#include "lib/bridge/transport.hh"
#include "lib/gobject_ptr.hh"
#include "lib/main_loop.hh"

namespace lib {

namespace {

// Set by the constructor and cleared at the very end of the destructor; `instance` dereferences it
// unchecked.
Shell* current = nullptr;

std::string in_user_folder(const char* base, const std::string& identifier) {
  GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
  return path.get();
}

}  // namespace

Shell::Shell(Context context, Handlers handlers, bool automation)
    : context_(std::move(context)), handlers_(std::move(handlers)), automation_(automation) {
  current = this;
  // The shell's own operations share the table with every module's commands.
  bridge::register_shell_operations(dispatcher_);
  // With this flag GLib emits "command-line" instead of "activate", and a later launch under the
  // same identifier forwards its arguments to this process. The handlers are connected here
  // because startup is emitted from inside `run`.
  app_ = GObjectPtr<GtkApplication>::adopt(gtk_application_new(context_.manifest.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
  g_signal_connect(app_.get(), "startup", G_CALLBACK(on_startup), this);
  g_signal_connect(app_.get(), "command-line", G_CALLBACK(on_command_line), this);
}

Shell::~Shell() {
  // Windows go first, while the web context and `instance` are still there for their destructors.
  windows_.clear();
  web_context_.reset();
  // Releasing the application gives up the single-instance name on the session bus.
  app_.reset();
  current = nullptr;
}

Shell& Shell::instance() { return *current; }

int Shell::run(int argc, char** argv) { return g_application_run(G_APPLICATION(app_.get()), argc, argv); }

void Shell::make_web_context() {
  const std::string& id = context_.manifest.identifier;
  const std::string data = in_user_folder(g_get_user_data_dir(), id);
  const std::string cache = in_user_folder(g_get_user_cache_dir(), id);
  const auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  web_context_ = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The scheme must be registered before a window exists, since the `Window` constructor starts
  // loading its page at once. The handler receives a bare `this`, so the shell has to outlive the
  // requests.
  webkit_web_context_register_uri_scheme(web_context_.get(), scheme, on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    g_signal_connect(web_context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

void Shell::on_startup(GApplication*, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  // The pixbuf does not copy the pixels, and no release function is given, so `icon_rgba` must
  // stay unchanged in `context_` while the icon is in use. Each row is `icon_size` pixels of four
  // bytes, without padding.
  const auto icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(shell->context_.icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                                          Context::icon_size, Context::icon_size, Context::icon_size * 4,
                                                                          nullptr, nullptr));
  gtk_window_set_default_icon(icon.get());
  // The web context comes before the window, which takes it when its web view is created.
  // `running_` is set before the setup handler, so `is_running` is already true there.
  shell->make_web_context();
  shell->make_window(shell->context_.manifest.window, shell->context_.manifest.window.label);
  shell->running_ = true;
  if (shell->handlers_.setup) {
    auto result = shell->handlers_.setup(*shell);
    if (!result) {
      std::fprintf(stderr, "Failed to setup app: %s\n", result.error().message.c_str());
      std::exit(1);
    }
  }
}

// GLib passes the returned status to the launch that sent the command line, as its exit status.
int Shell::on_command_line(GApplication*, GApplicationCommandLine* line, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  int status = 0;
  run_guarded([&] { status = shell->take_command_line(line); });
  return status;
}

int Shell::take_command_line(GApplicationCommandLine* line) {
  Shell* shell = this;
  // The first command line is this process's own, which the setup step has already read.
  if (shell->first_command_line_ && !g_application_command_line_get_is_remote(line)) {
    shell->first_command_line_ = false;
    return 0;
  }
  int argc = 0;
  g_auto(GStrv) argv = g_application_command_line_get_arguments(line, &argc);
  // Kept as bytes: a file name need not be UTF-8, and opening carries it losslessly.
  std::vector<std::string> arguments(argv, argv + argc);
  const gchar* folder = g_application_command_line_get_cwd(line);
  if (shell->handlers_.second_launch) shell->handlers_.second_launch(*shell, arguments, folder ? folder : "");
  return 0;
}

Window& Shell::make_window(const WindowEntry& entry, const std::string& label, const std::vector<std::string>& scripts) {
  // The window is fully constructed before it joins the list, so lookups by label miss it during
  // its own constructor. Holding it by pointer keeps the returned reference valid when the vector
  // grows.
  windows_.push_back(std::make_unique<Window>(*this, entry, label, scripts));
  return *windows_.back();
}

Window* Shell::window(const std::string& label) const {
  for (const auto& window : windows_) {
    if (window->label() == label && window->gtk()) return window.get();
  }
  return nullptr;
}

Window* Shell::window_of(WebKitWebView* web_view) const {
  for (const auto& window : windows_) {
    // The null test keeps a null argument from matching a window whose web view is already gone.
    if (window->web_view() == web_view && web_view) return window.get();
  }
  return nullptr;
}

std::vector<std::string> Shell::labels() const {
  std::vector<std::string> found;
  for (const auto& window : windows_) {
    if (window->gtk()) found.push_back(window->label());
  }
  return found;
}

// The program's handler runs before the page is told, so a change it makes to close interception
// already counts in the switch below.
void Shell::report(Window& window, WindowEvent event) {
  if (handlers_.window_event) handlers_.window_event(*this, window, event);
  // The page hears its own window's events through the event channel.
  const std::string& label = window.label();
  GtkWindow* gtk = window.gtk();
  switch (event) {
    case WindowEvent::close_requested:
      if (window.is_close_intercepted()) bridge::emit_to(*this, label, "close-requested", bridge::Json::object());
      break;
    case WindowEvent::resized: {
      int width = 0, height = 0;
      gtk_window_get_size(gtk, &width, &height);
      // GTK measures in logical pixels, while the page is sent device pixels: 800 by 600 at scale
      // 2 goes out as 1600 by 1200. Positions are converted the same way.
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk));
      bridge::emit_to(*this, label, "resized", {{"width", width * scale}, {"height", height * scale}});
      break;
    }
    case WindowEvent::moved: {
      int x = 0, y = 0;
      gtk_window_get_position(gtk, &x, &y);
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk));
      bridge::emit_to(*this, label, "moved", {{"x", x * scale}, {"y", y * scale}});
      break;
    }
    case WindowEvent::scale_changed:
      bridge::emit_to(*this, label, "scale-changed", {{"scaleFactor", gtk_widget_get_scale_factor(GTK_WIDGET(gtk))}});
      break;
    case WindowEvent::focus_gained:
    case WindowEvent::focus_lost: bridge::emit_to(*this, label, "focus", {{"focused", event == WindowEvent::focus_gained}}); break;
    // The other events, such as `destroyed` and `page_gone`, go to the program's handler alone.
    default: break;
  }
}

void Shell::forget(Window& window) {
  const auto found = std::find_if(windows_.begin(), windows_.end(), [&](const auto& owned) { return owned.get() == &window; });
  if (found == windows_.end()) return;
  // Deleted once the destroy signal that got us here has returned.
  Window* gone = found->release();
  windows_.erase(found);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        delete static_cast<Window*>(data);
        return G_SOURCE_REMOVE;
      },
      gone, nullptr);
}

void Shell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Nothing thrown may leave a GLib callback: it would end the program with every window.
  try {
    // Paths under the command prefix go to the bridge and the rest are treated as files.
    if (path && std::string_view(path).starts_with(bridge::command_prefix)) {
      bridge::serve(*shell, request);
      return;
    }
    shell->serve_resource(request);
  } catch (const std::exception& failure) {
    bridge::refuse(request, 500, std::string("The request failed: ") + failure.what());
  }
}

void Shell::serve_resource(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (handlers_.resource) {
    // The handler gets the decoded path, but the table below gets the raw one because it expects
    // percent-encoding; decoding first would turn "%2520" into a space instead of "%20".
    if (auto reply = handlers_.resource(decode_path(path ? path : ""))) return bridge::finish(request, std::move(*reply), true);
  }
  auto served = context_.resources.serve(path ? path : "");
  if (!served) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such resource");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  bridge::finish(request, bridge::Reply{200, served->mime, std::move(served->bytes)}, true);
}

void Shell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context_.manifest.product_name.c_str());
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_web_view), self);
}

WebKitWebView* Shell::on_automation_web_view(WebKitAutomationSession*, gpointer self) {
  auto* shell = static_cast<Shell*>(self);
  // The driver's session gets the real window of the program, the front one first.
  Window* window = shell->window(shell->context_.manifest.window.label);
  // Without a window of the manifest's label, the oldest one still listed is used; with none at
  // all the driver gets null.
  if (!window && !shell->windows_.empty()) window = shell->windows_.front().get();
  return window ? window->web_view() : nullptr;
}

}  // namespace lib
