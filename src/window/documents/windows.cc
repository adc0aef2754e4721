// The registry as the rest of the program sees it: lookups through the shell, the window
// events that keep it current, and the commands of the pages.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "file/watch/watches.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace window::documents {

namespace {

// The clamp comes before the conversion, so a negative length becomes 0 instead of wrapping to a
// huge unsigned value: 800 at scale 2 gives 1600, -5 gives 0.
std::uint32_t physical(int logical, int scale) { return static_cast<std::uint32_t>(std::max(0, logical) * scale); }

}  // namespace

// Documents must already be registered in the shell's states, as the result is dereferenced
// unchecked. The callers here take documents.lock themselves before they touch its contents.
Documents& of(lib::Shell& shell) { return *shell.states().find<Documents>(); }

// The label is copied under the lock and looked up after its release, so the registry is not held
// during the call into the shell.
lib::Window* front(lib::Shell& shell) {
  std::optional<std::string> label;
  {
    Documents& documents = of(shell);
    std::lock_guard lock(documents.lock);
    label = documents.front;
  }
  // The label may briefly name a window that is already gone.
  return label ? shell.window(*label) : nullptr;
}

std::vector<std::string> others(lib::Shell& shell, const std::optional<std::string>& label) {
  Documents& documents = of(shell);
  std::lock_guard lock(documents.lock);
  return documents.others(label);
}

// Measures a visible window twice: the outer size from GDK's frame extents, the inner size from
// GTK. Both come in logical units, hence the scale factor. The position is not clamped as the
// sizes are, because a window can lie left of or above the origin: x = -100 at scale 2 stays
// negative, as -200.
std::optional<WindowPlace> place_of(lib::Window& window) {
  GtkWindow* gtk = window.gtk();
  GdkWindow* gdk = gtk ? gtk_widget_get_window(GTK_WIDGET(gtk)) : nullptr;
  if (!gdk || !gtk_widget_get_visible(GTK_WIDGET(gtk))) return std::nullopt;
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk));
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  int width = 0, height = 0;
  gtk_window_get_size(gtk, &width, &height);
  return WindowPlace{frame.x * scale,        frame.y * scale,        physical(frame.width, scale), physical(frame.height, scale),
                     physical(width, scale), physical(height, scale)};
}

// The place kept for a note wins over the live window. Without one, the result is none for a label
// not in the registry, for a window with no GDK window yet, and for one that is full screen,
// maximised or minimised, whose current frame is not its normal one.
std::optional<WindowPlace> normal_place(lib::Shell& shell, const std::string& label) {
  {
    Documents& documents = of(shell);
    std::lock_guard lock(documents.lock);
    const auto found = documents.windows.find(label);
    if (found == documents.windows.end()) return std::nullopt;
    // While a window is a note, its normal place is the one it had before it shrank.
    if (found->second.kept_place) return found->second.kept_place;
  }
  lib::Window* window = shell.window(label);
  if (!window) return std::nullopt;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window->gtk()));
  if (!gdk) return std::nullopt;
  const GdkWindowState state = gdk_window_get_state(gdk);
  if ((state & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED)) != 0) return std::nullopt;
  return place_of(*window);
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Json;
  using lib::bridge::Outcome;
  dispatcher.add_sync("take_opened_file", [](Call& call) -> Outcome {
    Documents& documents = of(call.shell);
    std::lock_guard lock(documents.lock);
    // A page that died opening a file hears which one, instead of opening it again.
    if (const auto stopped = documents.take_stopped(call.label)) {
      // Called for its effect alone: the page gets the stopped path, not the one waiting to be
      // opened.
      documents.take_opened(call.label);
      return Json{{"stopped", *stopped}};
    }
    const auto path = documents.take_opened(call.label);
    return path ? Json(*path) : Json(nullptr);
  });
  dispatcher.add_sync("set_document", [](Call& call) -> Outcome {
    auto path = call.args.optional<std::string>("path");
    const bool untouched = call.args.required<bool>("untouched");
    {
      Documents& documents = of(call.shell);
      std::lock_guard lock(documents.lock);
      // A report for a window that is not in the registry changes nothing and starts no following.
      if (!documents.windows.contains(call.label)) return Outcome::none();
      documents.reported(call.label, path, untouched);
    }
    // Called after the lock block, so the registry is free meanwhile; the path may be none here.
    file::watch::follow(call.shell, call.label, path);
    return Outcome::none();
  });
  dispatcher.add_sync("close_cancelled", [](Call& call) -> Outcome {
    Documents& documents = of(call.shell);
    std::lock_guard lock(documents.lock);
    // Both flags are cleared under one lock, so no other holder of it can see one cleared without
    // the other.
    documents.quitting = false;
    documents.relaunch = false;
    return Outcome::none();
  });
}

// normal_place() has to run before the lock is taken here, because it locks the registry itself.
// The page is ended only when it is both still opening a file and unresponsive; a responsive one
// is left to handle the close.
void closing(lib::Shell& shell, lib::Window& window) {
  const std::string& label = window.label();
  // Remembered at the request, before the page decides whether the window really closes.
  const auto place = normal_place(shell, label);
  bool is_opening = false;
  {
    Documents& documents = of(shell);
    std::lock_guard lock(documents.lock);
    // A window closed while maximised yields no place, and the earlier closed_place then stays.
    if (place) documents.closed_place = place;
    const auto found = documents.windows.find(label);
    is_opening = found != documents.windows.end() && found->second.opening.has_value();
  }
  // Nothing of the file is shown yet, so nothing is lost.
  if (is_opening && !window.is_page_responsive()) window.end_page();
}

// The lock covers only forget(); its answer is carried out in a local, so the watch and the
// quitting step run with the registry free.
void destroyed(lib::Shell& shell, const std::string& label) {
  bool quitting = false;
  {
    Documents& documents = of(shell);
    std::lock_guard lock(documents.lock);
    quitting = documents.forget(label);
  }
  file::watch::forget(shell, label);
  if (quitting) closed_while_quitting(shell);
}

void focused(lib::Shell& shell, const std::string& label) {
  Documents& documents = of(shell);
  std::lock_guard lock(documents.lock);
  documents.focus(label);
}

void page_gone(lib::Shell& shell, lib::Window& window) {
  {
    Documents& documents = of(shell);
    std::lock_guard lock(documents.lock);
    // The entry is looked up after this call, so the message reflects what the call left in it.
    documents.reloading(window.label());
    const auto found = documents.windows.find(window.label());
    if (found != documents.windows.end() && found->second.stopped) {
      std::fprintf(stderr, "lumisoria: the page of window %s stopped while opening %s\n", window.label().c_str(),
                   found->second.stopped->c_str());
    } else {
      std::fprintf(stderr, "lumisoria: the page of window %s stopped\n", window.label().c_str());
    }
  }
  // Reloading waits for the lock's release, since the page's commands take the same lock.
  window.reload();
}

}  // namespace window::documents
