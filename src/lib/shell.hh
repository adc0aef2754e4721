// Our desktop application shell: the GTK application, its shared web context, the windows by
// label, the shared states and the handlers the program installs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "error.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/context.hh"
#include "lib/gobject_ptr.hh"
#include "lib/states.hh"
#include "lib/window.hh"

namespace lib {

/// What the program hooks into the shell.
struct Handlers {
  /// Called once when the event loop is ready and the manifest's window exists.
  std::function<error::Result<error::Done>(class Shell&)> setup;
  /// Called for every event of every window, on the main thread.
  std::function<void(class Shell&, Window&, WindowEvent)> window_event;
  /// Called when another launch hands its arguments and working folder over.
  std::function<void(class Shell&, const std::vector<std::string>&, const std::string&)> second_launch;
  /// Answers a page request (its decoded path) before the compiled-in files; nothing leaves it to them.
  std::function<std::optional<bridge::Reply>(const std::string& path)> resource;
};

/// The shell of this process; there is exactly one.
class Shell {
public:
  Shell(Context context, Handlers handlers, bool automation);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  /// The shell of the process (valid between construction and destruction).
  static Shell& instance();

  /// Runs the application until it ends; the exit status of the event loop.
  int run(int argc, char** argv);

  const Context& context() const { return context_; }
  States& states() { return states_; }
  /// The command table of the bridge.
  bridge::Dispatcher& dispatcher() { return dispatcher_; }
  GtkApplication* application() const { return app_.get(); }
  WebKitWebContext* web_context() const { return web_context_.get(); }
  bool is_automation() const { return automation_; }

  /// The scheme and origin of the program's own pages.
  static constexpr const char* scheme = "lumisoria";
  static constexpr const char* origin = "lumisoria://app";

  /// Makes a window from a window entry with its own label; the page starts loading at once.
  Window& make_window(const WindowEntry& entry, const std::string& label, const std::vector<std::string>& scripts = {});
  /// The window of a label, or null.
  Window* window(const std::string& label) const;
  /// The window whose web view this is, or null.
  Window* window_of(WebKitWebView* web_view) const;
  /// The labels of every open window, in the order they were made.
  std::vector<std::string> labels() const;
  /// Whether the main loop has started.
  bool is_running() const { return running_; }

  /// @internal Window callbacks.
  void report(Window& window, WindowEvent event);
  void forget(Window& window);

private:
  static void on_startup(GApplication*, gpointer self);
  static int on_command_line(GApplication*, GApplicationCommandLine*, gpointer self);
  int take_command_line(GApplicationCommandLine* line);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
  static WebKitWebView* on_automation_web_view(WebKitAutomationSession*, gpointer self);

  void make_web_context();
  void serve_resource(WebKitURISchemeRequest* request);

  Context context_;
  Handlers handlers_;
  bool automation_;
  States states_;
  bridge::Dispatcher dispatcher_;
  GObjectPtr<GtkApplication> app_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::vector<std::unique_ptr<Window>> windows_;
  bool running_ = false;
  bool first_command_line_ = true;
};

}  // namespace lib
