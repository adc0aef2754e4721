#include "file/open/open.hh"

#include <filesystem>
#include <system_error>

#include "file/new/new.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/bridge/events.hh"
#include "lib/gobject_ptr.hh"
#include "lib/main_loop.hh"
#include "lib/runtime.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace file::open {

namespace {

void raise(lib::Window& window) {
  gtk_window_deiconify(window.gtk());
  // A window that is not shown yet shows itself once its page is ready.
  if (window.is_visible()) gtk_window_present(window.gtk());
}

}  // namespace

std::optional<std::string> from_arguments(const std::vector<std::string>& arguments, const std::string& folder) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument.starts_with('-')) continue;
    std::filesystem::path path(argument);
    if (path.is_relative()) path = std::filesystem::path(folder) / path;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!error && std::filesystem::exists(status)) return path.string();
  }
  return std::nullopt;
}

void open_path(lib::Shell& shell, const std::string& path, const std::optional<std::string>& caller) {
  lib::GCharPtr valid(g_utf8_make_valid(path.c_str(), static_cast<gssize>(path.size())));
  const std::string text = valid.get();
  window::documents::Route route;
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    route = documents.route(text, caller);
  }
  using Kind = window::documents::Route::Kind;
  if (route.kind == Kind::fresh) {
    file::new_window::make_window(shell, text);
    return;
  }
  if (route.kind == Kind::event) lib::bridge::emit_to(shell, route.label, "open-file", lib::bridge::Json(text));
  bring_to_front(shell, route.label);
}

void bring_to_front(lib::Shell& shell, const std::string& label) {
  lib::on_main_loop([&shell, label] {
    if (lib::Window* window = shell.window(label)) raise(*window);
  });
}

void second_launch(lib::Shell& shell, const std::vector<std::string>& arguments, const std::string& folder) {
  lib::Runtime::instance().spawn_blocking([&shell, arguments, folder] {
    if (auto path = from_arguments(arguments, folder)) {
      open_path(shell, *path, std::nullopt);
      return;
    }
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
    for (const auto& path : call.args.required<std::vector<std::string>>("paths")) open_path(call.shell, path, call.label);
    return Outcome::none();
  });
  dispatcher.add_sync("close_spare", [](Call& call) -> Outcome {
    {
      auto& documents = window::documents::of(call.shell);
      std::lock_guard lock(documents.lock);
      if (documents.windows.size() < 2) return Outcome::none();
    }
    // Destroyed without asking its page, after this reply.
    const std::string label = call.label;
    lib::Shell& shell = call.shell;
    lib::post_to_main_loop([&shell, label] {
      if (lib::Window* window = shell.window(label)) window->destroy();
    });
    return Outcome::none();
  });
}

}  // namespace file::open
