/*
 * Turns paths from pages and launches into document windows. Page texts pass through native_paths
 * and launch arguments through from_arguments; both then go to open_path, which asks the document
 * registry for a route and makes a window, sends an "open-file" event or just raises a window that
 * exists. The registry's lock is held only while the registry is consulted, and windows are raised
 * on the main loop, whichever thread asked.
 */
#include "file/open/open.hh"

#include <filesystem>
#include <system_error>

#include "file/new/new.hh"
#include "lib/page_path.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/bridge/events.hh"
#include "lib/gobject_ptr.hh"
#include "lib/main_loop.hh"
#include "lib/runtime.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace file::open {

namespace {

// Must run on the main loop, since GTK is not thread-safe; the callers here post to it.
void raise(lib::Window& window) {
  gtk_window_deiconify(window.gtk());
  // A window that is not shown yet shows itself once its page is ready.
  if (window.is_visible()) gtk_window_present(window.gtk());
}

// Shell completion ends a folder's name with "/": "Trip.textbundle/" names the bundle itself.
std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool is_openable(const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw on a failed look, so a missing path or a denied folder
  // simply gives false.
  const auto status = std::filesystem::status(path, error);
  return !error && (std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status));
}

// All or nothing: the first refused text returns at once and drops the paths gathered before it,
// so `open_paths` opens none of them.
error::Result<std::vector<std::string>> native_paths(const std::vector<std::string>& texts) {
  std::vector<std::string> paths;
  for (const auto& text : texts) {
    auto path = lib::path::of_page(text);
    if (!path) return path.error();
    path.value() = without_trailing_separators(std::move(path.value()));
    // A missing file is handed on for its page to tell; a FIFO or a device is never opened.
    std::error_code error;
    const auto status = std::filesystem::status(path.value(), error);
    // Only something known to exist and to be of another kind is refused here. A look that fails,
    // for instance for want of permission, lets the path through as well.
    if (!error && std::filesystem::exists(status) && !is_openable(path.value())) {
      return error::Error("“" + text + "” is neither a file nor a folder, so it cannot be opened.");
    }
    paths.push_back(std::move(path.value()));
  }
  return paths;
}

// With folder "/home/u" and arguments {"app", "-x", "a.md", "b.md"}, where only b.md exists, "-x"
// is skipped, "/home/u/a.md" is remembered in `refused` and "/home/u/b.md" is returned. Without
// b.md the answer is "/home/u/a.md"; with no such argument at all it is empty.
std::optional<std::string> from_arguments(const std::vector<std::string>& arguments, const std::string& folder) {
  std::optional<std::string> refused;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument.starts_with('-')) continue;
    std::filesystem::path path(without_trailing_separators(argument));
    if (path.is_relative()) path = std::filesystem::path(folder) / path;
    if (is_openable(path.string())) return path.string();
    if (!refused) refused = path.string();
  }
  // Handed on all the same, so that the page tells why it cannot be opened.
  return refused;
}

void open_path(lib::Shell& shell, const std::string& path, const std::optional<std::string>& caller) {
  const std::string text = lib::path::to_page(path);
  window::documents::Route route;
  {
    // The lock covers the choice of route alone. It is released before a window is made or an
    // event sent, so code reached from there can take it again.
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    route = documents.route(text, caller);
  }
  using Kind = window::documents::Route::Kind;
  // A fresh route has no existing window to raise, so it ends here.
  if (route.kind == Kind::fresh) {
    file::new_window::make_window(shell, text);
    return;
  }
  if (route.kind == Kind::event) lib::bridge::emit_to(shell, route.label, "open-file", lib::bridge::Json(text));
  bring_to_front(shell, route.label);
}

void bring_to_front(lib::Shell& shell, const std::string& label) {
  // The label is copied and looked up only on the main loop, because the window may have closed by
  // the time this runs.
  lib::on_main_loop([&shell, label] {
    if (lib::Window* window = shell.window(label)) raise(*window);
  });
}

void second_launch(lib::Shell& shell, const std::vector<std::string>& arguments, const std::string& folder) {
  // The task outlives this call, so it copies the arguments and the folder; the shell is held by
  // reference and must outlive the task.
  lib::Runtime::instance().spawn_blocking([&shell, arguments, folder] {
    if (auto path = from_arguments(arguments, folder)) {
      open_path(shell, *path, std::nullopt);
      return;
    }
    // Finding and raising the front window is window work, so it goes back from the worker to the
    // main loop.
    lib::on_main_loop([&shell] {
      if (lib::Window* window = window::documents::front(shell)) raise(*window);
      else file::new_window::make_window(shell, std::nullopt);
    });
  });
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  dispatcher.add_sync("open_paths", [](Call& call) -> Outcome {
    auto paths = native_paths(call.args.required<std::vector<std::string>>("paths"));
    if (!paths) return lib::bridge::Failure{lib::bridge::Json(paths.error().message)};
    for (const auto& path : paths.value()) open_path(call.shell, path, call.label);
    return Outcome::none();
  });
  dispatcher.add_sync("close_spare", [](Call& call) -> Outcome {
    {
      auto& documents = window::documents::of(call.shell);
      std::lock_guard lock(documents.lock);
      // A lone window is left open: the request then does nothing and still succeeds.
      if (documents.windows.size() < 2) return Outcome::none();
    }
    // Destroyed without asking its page, after this reply.
    const std::string label = call.label;
    // The posted task runs after this handler has returned, so it takes the label and the shell
    // instead of `call`.
    lib::Shell& shell = call.shell;
    lib::post_to_main_loop([&shell, label] {
      if (lib::Window* window = shell.window(label)) window->destroy();
    });
    return Outcome::none();
  });
}

}  // namespace file::open
