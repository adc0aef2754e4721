#include "app/run.hh"

#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/browser.hh"
#include "app/menu/menu.hh"
#include "app/menu/recent.hh"
#include "app/quit/quit.hh"
#include "app/settings/share.hh"
#include "app/update/update.hh"
#include "app/words/commands.hh"
#include "words/words.hh"
#include "dev/dev.hh"
#include "file/fonts/fonts.hh"
#include "file/io/save.hh"
#include "file/io/torn.hh"
#include "file/pictures/heif.hh"
#include "file/pictures/web.hh"
#include "file/watch/modified.hh"
#include "file/bundle/bundle.hh"
#include "file/copies/copies.hh"
#include "file/watch/watches.hh"
#include "lib/bridge/dialogs.hh"
#include "file/new/new.hh"
#include "file/open/open.hh"
#include "file/recent/recent.hh"
#include "lib/gobject_ptr.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "shot/shot.hh"
#include "shot/fonts.hh"
#include "shot/take.hh"
#include "view/note_mode/note_mode.hh"
#include "view/print/print.hh"
#include "window/appearance/appearance.hh"
#include "window/appearance/platform.hh"
#include "window/documents/documents.hh"
#include "window/state/state.hh"

namespace app {

namespace {

using lib::Context;
using lib::GCharPtr;
using lib::GErrorPtr;
using lib::Handlers;
using lib::Shell;
using lib::Window;
using lib::WindowEvent;
namespace bridge = lib::bridge;

// The file dialogs component: titles in the current language, and the folder of the window's
// document (else the documents folder) to start in; the dialogs are made when a page asks.
std::shared_ptr<bridge::DialogDefaults> file_dialogs(Shell& shell) {
  auto defaults = std::make_shared<bridge::DialogDefaults>();
  defaults->title = [](const std::string& operation) {
    std::string text = ::words::say_with(operation == "save" ? "panels.saveAs" : "menu.open");
    std::erase(text, '&');
    if (text.ends_with("…")) text.resize(text.size() - std::string_view("…").size());
    return text;
  };
  defaults->folder = [&shell](const std::string& label) -> std::string {
    auto& documents = window::documents::of(shell);
    {
      std::lock_guard lock(documents.lock);
      const auto found = documents.windows.find(label);
      if (found != documents.windows.end() && found->second.path) {
        GCharPtr folder(g_path_get_dirname(found->second.path->c_str()));
        return folder.get();
      }
    }
    const char* own = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return own && g_file_test(own, G_FILE_TEST_IS_DIR) ? own : g_get_home_dir();
  };
  return defaults;
}

// Kept as the bytes they are: a file name need not be UTF-8, and opening carries it losslessly.
std::vector<std::string> arguments_as_text(int argc, char** argv) { return {argv, argv + argc}; }

// Resolved at start: after an upgrade the running file may be gone or replaced.
std::string own_executable() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

error::Result<error::Done> setup(Shell& shell, const std::vector<std::string>& arguments) {
  auto bar = app::menu::build(shell);
  if (!bar) return bar.error();
  if (auto installed = app::menu::install(shell, bar.value()); !installed) return installed.error();
  shot::fill::list(shell);
  window::appearance::platform::watch_accent(shell);

  if (GCharPtr folder(g_get_current_dir()); folder) {
    if (auto path = file::open::from_arguments(arguments, folder.get())) file::open::open_path(shell, *path, std::nullopt);
  }

  Window* main = shell.window(shell.context().manifest.window.label);
  if (main) {
    window::state::restore(*main);
    if (auto frame = view::note_mode::take_normal(shell)) view::note_mode::place_frame(*main, *frame);
    file::new_window::prepare(*main);
  }
  // A save in place that a kill or a crash cut off is never left unsaid.
  file::io::offer_torn_saves(shell);
  return error::Done{};
}

void window_event(Shell& shell, Window& window, WindowEvent event) {
  const std::string& label = window.label();
  switch (event) {
    case WindowEvent::resized:
      shot::fill::show_size(shell, window);
      window::state::changed(shell, label);
      break;
    case WindowEvent::moved: window::state::changed(shell, label); break;
    case WindowEvent::close_requested:
      shot::take::closed(shell, label);
      window::documents::closing(shell, window);
      window::state::closing(window);
      break;
    case WindowEvent::destroyed:
      dev::destroyed(shell, label);
      window::documents::destroyed(shell, label);
      break;
    case WindowEvent::focus_gained:
      window::documents::focused(shell, label);
      shot::fill::list(shell);
      shot::fill::show_size(shell, window);
      break;
    case WindowEvent::page_gone: {
      bool quitting = false;
      {
        auto& documents = window::documents::of(shell);
        std::lock_guard lock(documents.lock);
        quitting = documents.quitting;
      }
      // While quitting nobody waits for the page again: the window closes, and the quit goes on.
      if (quitting) window.destroy();
      else window::documents::page_gone(shell, window);
      break;
    }
    case WindowEvent::focus_lost:
    case WindowEvent::scale_changed:
    case WindowEvent::theme_changed:
    case WindowEvent::files_dropped: break;
  }
}

void relaunch(const std::string& executable, int argc, char** argv) {
  if (executable.empty()) {
    std::fprintf(stderr, "lumisoria: cannot relaunch, the program's own path is unknown\n");
    return;
  }
  std::vector<char*> arguments(argv, argv + argc);
  arguments[0] = const_cast<char*>(executable.c_str());
  arguments.push_back(nullptr);
  GErrorPtr error;
  if (!g_spawn_async(nullptr, arguments.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out())) {
    std::fprintf(stderr, "lumisoria: cannot relaunch: %s\n", error.message());
  }
}

}  // namespace

void run(int argc, char** argv, ExtraCommands extra) {
  const std::string executable = own_executable();
  Context context = lib::context_or_exit(lib::inner);

  bool automation = false;
  for (int i = 1; i < argc; ++i) automation = automation || std::strcmp(argv[i], "--automation") == 0;
  const std::vector<std::string> arguments = arguments_as_text(argc, argv);

  Handlers handlers;
  handlers.setup = [&arguments](Shell& shell) { return setup(shell, arguments); };
  handlers.window_event = window_event;
  handlers.second_launch = file::open::second_launch;
#ifdef LUMISORIA_MAKERS
  // Screenshot pages draw the interface in the fonts of the platform their scene pretends to be.
  handlers.resource = [](const std::string& path) { return shot::fonts::serve(path); };
#endif

  bool relaunch_wanted = false;
  int status = 0;
  {
    Shell shell(std::move(context), std::move(handlers), automation);
    // Registered in this order: single instance (the application itself), updater, the shared
    // states, the update service, file dialogs, window state.
    shell.states().manage(std::make_shared<app::update::Updater>(app::update::Updater::of(shell.context().manifest)));
    shell.states().manage(std::make_shared<window::documents::Documents>());
    shell.states().manage(std::make_shared<file::recent::Recents>());
    shell.states().manage(std::make_shared<file::watch::Watches>());
    shell.states().manage(std::make_shared<shot::Shots>());
    app::update::init(shell);
    shell.states().manage(file_dialogs(shell));
    window::state::plugin(shell);

    bridge::Dispatcher& commands = shell.dispatcher();
    window::documents::register_commands(commands);
    file::new_window::register_commands(commands);
    file::open::register_commands(commands);
    file::recent::register_commands(commands);
    file::io::register_commands(commands);
    file::watch::register_commands(commands);
    file::web::register_commands(commands);
    file::heif::register_commands(commands);
    file::bundle::register_commands(commands);
    file::copies::register_commands(commands);
    file::fonts::register_commands(commands);
    app::quit::register_commands(commands);
    app::browser::register_commands(commands);
    app::update::register_commands(commands);
    app::words::register_commands(commands);
    app::menu::register_commands(commands);
    app::settings::register_commands(commands);
    view::print::register_commands(commands);
    window::appearance::register_commands(commands);
    view::note_mode::register_commands(commands);
    shot::take::register_commands(commands);
    if (extra) extra(commands);

    // What the features announce, answered here so none of them reaches up into app/.
    file::new_window::window_made.install(app::menu::attach);
    window::documents::closed_while_quitting.install(app::quit::close_next);
    file::recent::changed.install([](Shell& each, const std::vector<std::string>& names) { app::menu::recent::rebuild(each, names); });

    // Ended by the session (log out, a test harness): leave the main loop as after the last window.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer app) -> gboolean {
          g_application_quit(G_APPLICATION(app));
          return G_SOURCE_REMOVE;
        },
        shell.application());
    status = shell.run(argc, argv);
    lib::close_main_loop();
    if (auto documents = shell.states().find<window::documents::Documents>()) {
      std::lock_guard lock(documents->lock);
      relaunch_wanted = documents->relaunch;
    }
  }
  // The shell is gone, and with it our name on the session bus, so the new process becomes the
  // running instance instead of handing its command line to this one.
  if (relaunch_wanted) {
    relaunch(executable, argc, argv);
    std::exit(0);
  }
  std::exit(status);
}

}  // namespace app
