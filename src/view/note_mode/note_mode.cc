/*
 * Moves document windows between their normal frame and a note frame, and remembers the normal
 * frame of "main" in a small JSON file. Each command reads its arguments, builds a set of steps
 * bound to the calling window's label, and hands them to set or shrink, which drive the animation
 * through those steps. The steps look the window up by label on the main thread each time, so no
 * window pointer is held between frames. The kept file is written after a shrink has succeeded,
 * deleted when a window is set to a frame, and consumed by take_normal.
 */
#include "view/note_mode/note_mode.hh"

#include <chrono>
#include <memory>
#include <thread>

#include <glib/gstdio.h>

#include "lib/bridge/dispatcher.hh"
#include "lib/folders.hh"
#include "lib/geometry.hh"
#include "lib/gobject_ptr.hh"
#include "lib/gtk_main.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "view/note_mode/motion.hh"
#include "window/documents/documents.hh"
#include "window/wayland/anchor.hh"

namespace view::note_mode {

using lib::bridge::Json;

Json to_json(const Frame& frame) { return Json{{"x", frame.x}, {"y", frame.y}, {"width", frame.width}, {"height", frame.height}}; }

// Reads either form by position or by key: [10, 20, 300, 400] and {"x": 10, "y": 20, "width": 300,
// "height": 400} give the same frame. An array must hold exactly four numbers, while extra keys in
// an object are ignored. Ranges are not checked here, so a negative size passes.
std::optional<Frame> frame_of(const Json& value) {
  if (value.is_array()) {
    if (value.size() != 4) return std::nullopt;
    for (const auto& number : value) {
      if (!number.is_number()) return std::nullopt;
    }
    return Frame{value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>()};
  }
  if (!value.is_object()) return std::nullopt;
  Frame frame;
  // Pairs each key with the field it fills. The first missing or non-numeric key ends the read,
  // and the half-filled local frame is dropped.
  for (const auto& [key, field] : {std::pair{"x", &frame.x}, {"y", &frame.y}, {"width", &frame.width}, {"height", &frame.height}}) {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_number()) return std::nullopt;
    *field = found->get<double>();
  }
  return frame;
}

namespace normal {

namespace {
// The path from g_build_filename is heap memory owned by GCharPtr; returning a std::string copies
// it before it is freed.
std::string path_in(const std::string& folder) {
  lib::GCharPtr path(g_build_filename(folder.c_str(), normal_file, nullptr));
  return path.get();
}
}  // namespace

void keep(const std::string& folder, const Frame& frame) { (void)lib::write_small_file(folder, normal_file, to_json(frame).dump()); }

void forget(const std::string& folder) { (void)g_remove(path_in(folder).c_str()); }

std::optional<Frame> take(const std::string& folder) {
  const auto text = lib::read_small_file(path_in(folder));
  if (!text) return std::nullopt;
  // Deleted before parsing, so a malformed file is tried once and does not come back at the next
  // call.
  forget(folder);
  // With exceptions turned off by the last argument, bad JSON gives a discarded value that must be
  // checked before frame_of sees it.
  const Json value = Json::parse(*text, nullptr, false);
  return value.is_discarded() ? std::nullopt : frame_of(value);
}

}  // namespace normal

// The file name is fixed for the folder, so a second label using it would overwrite the frame of
// "main".
std::optional<std::string> kept_in(lib::Shell& shell, const std::string& label) {
  if (label != "main") return std::nullopt;
  return lib::config_folder(shell.context().manifest.identifier);
}

// Goes through normal::take, so a frame rejected by the screen check has lost its file too and is
// not offered again.
std::optional<Frame> take_normal(lib::Shell& shell) {
  const auto folder = kept_in(shell, "main");
  if (!folder) return std::nullopt;
  const auto frame = normal::take(*folder);
  // A frame from a screen that is gone (or a hand-edited file) would put the window out of reach.
  if (!frame || !lib::is_on_screen(frame->x, frame->y, frame->width, frame->height, lib::monitors_of(gdk_display_get_default()))) {
    return std::nullopt;
  }
  return frame;
}

namespace {

// Frames are doubles for JSON and for the steps of the animation; the geometry calls take 32-bit
// integers.
lib::Rect rect_of(const Frame& frame) {
  return lib::Rect{lib::to_int32(frame.x), lib::to_int32(frame.y), lib::to_int32(frame.width), lib::to_int32(frame.height)};
}

}  // namespace

void place_frame(lib::Window& window, const Frame& frame) {
  const std::string label = window.label();
  lib::Shell* shell = &lib::Shell::instance();
  // Captures copies of the label and frame, not the window reference: the window may close before
  // the main loop gets here, and then the lookup finds nothing and the placement is skipped.
  lib::post_to_main_loop([shell, label, frame] {
    if (lib::Window* found = shell->window(label)) lib::geometry_of(found->gtk())->put(rect_of(frame));
  });
}

namespace {

using lib::bridge::Call;
using lib::bridge::Outcome;

// How long anchoring stays on after a change, while the compositor still configures the window.
constexpr unsigned anchor_off_ms = 150;

// The label is copied but the shell is held by reference, so the shell must outlive every lookup.
// The result is null once no window has this label.
lib::gtk_main::Lookup lookup_of(lib::Shell& shell, const std::string& label) {
  return [&shell, label]() -> GtkWindow* {
    lib::Window* window = shell.window(label);
    return window ? window->gtk() : nullptr;
  };
}

// The animation's steps for a window, each frame put on the main thread and waited for.
Steps steps_for(lib::Shell& shell, const std::string& label) {
  const auto lookup = lookup_of(shell, label);
  // Shared because std::function copies its target and all copies must see one start time. It is
  // never reset, so build new steps for each animation; reused ones would begin with time already
  // elapsed.
  auto start = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  Steps steps;
  steps.current = [lookup]() -> error::Result<Frame> {
    return lib::gtk_main::on_main<Frame>(lookup, [](GtkWindow* gtk) {
      const lib::Rect frame = lib::geometry_of(gtk)->frame();
      return Frame{double(frame.x), double(frame.y), double(frame.width), double(frame.height)};
    });
  };
  steps.put = [lookup](const Frame& frame) {
    return lib::gtk_main::on_main<error::Done>(lookup, [frame](GtkWindow* gtk) {
      lib::geometry_of(gtk)->put(rect_of(frame));
      return error::Done{};
    });
  };
  steps.anchor = [lookup] {
    (void)lib::gtk_main::on_main<error::Done>(lookup, [](GtkWindow* gtk) {
      window::wayland::anchor(gtk, true);
      return error::Done{};
    });
  };
  steps.release = [lookup] {
    // A restartable source on the main loop, not a thread per change.
    lib::post_to_main_loop([lookup] {
      // GLib passes a plain pointer to the timeout, so the lookup moves to the heap; the destroy
      // callback deletes it once the source is removed.
      auto* kept = new lib::gtk_main::Lookup(lookup);
      g_timeout_add_full(
          G_PRIORITY_DEFAULT, anchor_off_ms,
          [](gpointer data) -> gboolean {
            // Looked up again after the delay, since the window may have closed during those 150
            // ms.
            if (GtkWindow* gtk = (*static_cast<lib::gtk_main::Lookup*>(data))()) window::wayland::anchor(gtk, false);
            return G_SOURCE_REMOVE;
          },
          kept, [](gpointer data) { delete static_cast<lib::gtk_main::Lookup*>(data); });
    });
  };
  steps.elapsed = [start] {
    const auto now = std::chrono::steady_clock::now();
    // The clock starts at the first call, which therefore returns 0. A call 0.11 seconds later
    // returns 0.11, which is 0.4 of the 0.275-second change.
    if (!*start) *start = now;
    return std::chrono::duration<double>(now - **start).count();
  };
  // Sleeps the calling thread, so the animation must not run on the main thread, where it would
  // hold up drawing.
  steps.pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(frame_ms)); };
  return steps;
}

// Stores the place, or clears it when given none, under the documents lock. A label without a
// document entry is left alone.
void keep_place(lib::Shell& shell, const std::string& label, const std::optional<window::documents::WindowPlace>& place) {
  auto& documents = window::documents::of(shell);
  std::lock_guard lock(documents.lock);
  if (const auto found = documents.windows.find(label); found != documents.windows.end()) found->second.kept_place = place;
}

// Two kinds of absence become one: a failed main-thread call and a window without a place both
// give none. The GTK pointer is unused because place_of needs the lib::Window, found again by
// label.
std::optional<window::documents::WindowPlace> place_now(lib::Shell& shell, const std::string& label) {
  auto place = lib::gtk_main::on_main<std::optional<window::documents::WindowPlace>>(
      lookup_of(shell, label), [&shell, label](GtkWindow*) -> std::optional<window::documents::WindowPlace> {
        lib::Window* window = shell.window(label);
        return window ? window::documents::place_of(*window) : std::nullopt;
      });
  return place ? place.value() : std::nullopt;
}

// A null value is an error only when the key is required. An optional one gives an all-zero frame,
// which callers must not take for a real target; shrink_window tests for null itself. A value that
// is present but malformed throws in both cases.
Frame frame_argument(const Call& call, const std::string& key, bool required) {
  const Json value = call.args.value(key);
  if (value.is_null() && !required) return Frame{};
  if (value.is_null()) throw lib::bridge::ArgumentFailure{"command " + call.args.command() + " missing required key " + key};
  const auto frame = frame_of(value);
  if (!frame) {
    throw lib::bridge::ArgumentFailure{"invalid args `" + key + "` for command `" + call.args.command() +
                                       "`: expected a frame {x, y, width, height}"};
  }
  return *frame;
}

Outcome shrink_window(Call& call) {
  const double width = call.args.required<double>("width"), height = call.args.required<double>("height");
  const bool given = !call.args.value("frame").is_null();
  const Frame target = frame_argument(call, "frame", false);
  // Must come before the animation, as afterwards the window's place would be that of the note.
  keep_place(call.shell, call.label, place_now(call.shell, call.label));
  Steps steps = steps_for(call.shell, call.label);
  Json first = nullptr;
  Frame from;
  if (given) {
    auto before = set(steps, target);
    if (!before) return before.error();
    from = before.value();
  } else {
    auto moved = shrink(steps, std::nullopt, width, height);
    if (!moved) return moved.error();
    from = moved.value().from;
    first = to_json(moved.value().note);
  }
  // Reached only after a successful change, so a failed shrink writes no file. What is kept is the
  // frame before the move.
  if (const auto folder = kept_in(call.shell, call.label)) normal::keep(*folder, from);
  // "first" holds the computed note frame, or null when the caller supplied the target and so
  // knows it already.
  return Json{{"from", to_json(from)}, {"first", first}};
}

// Computes the note frame from the normal frame passed in, not from where the note now stands, so
// a note that was dragged or resized returns to its starting spot. The kept place and file stay as
// they are.
Outcome reset_note_window(Call& call) {
  const double width = call.args.required<double>("width"), height = call.args.required<double>("height");
  const Frame normal = frame_argument(call, "normal", true);
  Steps steps = steps_for(call.shell, call.label);
  auto moved = shrink(steps, normal, width, height);
  if (!moved) return moved.error();
  return to_json(moved.value().note);
}

Outcome set_window_frame(Call& call) {
  const Frame target = frame_argument(call, "frame", true);
  // The kept place and file are cleared before the window moves, so they are gone even if the
  // animation then fails.
  keep_place(call.shell, call.label, std::nullopt);
  if (const auto folder = kept_in(call.shell, call.label)) normal::forget(*folder);
  Steps steps = steps_for(call.shell, call.label);
  auto before = set(steps, target);
  if (!before) return before.error();
  return to_json(before.value());
}

}  // namespace

// All three handlers sleep between frames and wait for work on the main thread, which is why they
// are added as async commands.
void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_async("shrink_window", shrink_window);
  dispatcher.add_async("reset_note_window", reset_note_window);
  dispatcher.add_async("set_window_frame", set_window_frame);
}

}  // namespace view::note_mode
