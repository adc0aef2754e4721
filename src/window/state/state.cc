/*
 * Saves the main window's normal size, position and states, and applies them again at start-up.
 * plugin() must run before restore(), which does nothing without the folder held there. changed()
 * restarts a timer whose callback writes both files, while closing() writes the size at once. The
 * files hold physical pixels, and put_inner() divides them by the scale before they reach the
 * window.
 */
#include "window/state/state.hh"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "lib/folders.hh"
#include "lib/gobject_ptr.hh"
#include "lib/shell.hh"

namespace window::state {

namespace {

using Json = nlohmann::json;

// Subtraction that stops at 0 instead of wrapping: less(700, 720) is 0.
std::uint32_t less(std::uint32_t from, std::uint32_t by) { return from > by ? from - by : 0; }

// GLib allocates the joined path; the returned string is a copy made before the holder frees it.
std::string path_in(const std::string& folder, const char* name) {
  lib::GCharPtr path(g_build_filename(folder.c_str(), name, nullptr));
  return path.get();
}

// The parser marks whole numbers without a minus sign as unsigned, so -5 and 3.5 are refused. The
// range is checked at 64 bits, before size_of() narrows the value to 32.
bool is_unsigned(const Json& value) { return value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX; }

}  // namespace

// On a 1920 x 1080 work area at scale 1 with a title bar of 40, the room is 1040: a height of 1039
// fits, 1040 does not, and a width of 1920 still does. A bar taller than the area leaves room 0,
// and nothing fits.
bool fits(const Size& kept, const lib::Monitor& monitor, int title_bar) {
  const std::uint32_t bar = lib::to_uint32(double(title_bar) * monitor.scale);
  const std::uint32_t room = less(std::uint32_t(std::max(0, monitor.work_area.height)), bar);
  // The width may fill the area; the height must leave the title bar some room.
  return kept.width <= std::uint32_t(std::max(0, monitor.work_area.width)) && kept.height < room;
}

// The first-run size is an outer size, scaled and then capped to the work area; the decoration
// comes off only for the inner size. At scale 1 on a 1920 x 1080 area it stays 1728 x 1080, and x
// is (1920 - 1728) / 2 = 96 from the area's left edge.
Placement first_run(const lib::Monitor& monitor, const Size& decoration) {
  const lib::Rect& area = monitor.work_area;
  const std::uint32_t width = std::min(lib::to_uint32(double(first_width) * monitor.scale), std::uint32_t(std::max(0, area.width)));
  const std::uint32_t height = std::min(lib::to_uint32(double(first_height) * monitor.scale), std::uint32_t(std::max(0, area.height)));
  Placement placement;
  placement.inner = Size{less(width, decoration.width), less(height, decoration.height)};
  placement.x = area.x + std::int32_t((std::int64_t(area.width) - width) / 2);
  placement.y = area.y + std::int32_t((std::int64_t(area.height) - height) / 2);
  return placement;
}

std::optional<Size> size_of(const std::string& text) {
  // With exceptions off, malformed text gives a discarded value, which is no object and so ends in
  // none below.
  const Json value = Json::parse(text, nullptr, false);
  if (!value.is_object() || !value.contains("width") || !value.contains("height")) return std::nullopt;
  if (!is_unsigned(value["width"]) || !is_unsigned(value["height"])) return std::nullopt;
  return Size{value["width"].get<std::uint32_t>(), value["height"].get<std::uint32_t>()};
}

// The ordered type writes the keys in the order given here; the plain one would sort them.
std::string text_of(const Size& size) { return nlohmann::ordered_json{{"width", size.width}, {"height", size.height}}.dump(); }

std::optional<Kept> kept_of(const std::string& text) {
  const Json value = Json::parse(text, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto x = value.find("x"), y = value.find("y"), maximized = value.find("maximized"), fullscreen = value.find("fullscreen");
  // Both coordinates are required, unlike the two states, which count as false when absent or not
  // boolean.
  if (x == value.end() || y == value.end() || !x->is_number_integer() || !y->is_number_integer()) return std::nullopt;
  if (x->get<std::int64_t>() < INT32_MIN || x->get<std::int64_t>() > INT32_MAX || y->get<std::int64_t>() < INT32_MIN ||
      y->get<std::int64_t>() > INT32_MAX) {
    return std::nullopt;
  }
  Kept kept{x->get<std::int32_t>(), y->get<std::int32_t>()};
  kept.maximized = maximized != value.end() && maximized->is_boolean() && maximized->get<bool>();
  kept.fullscreen = fullscreen != value.end() && fullscreen->is_boolean() && fullscreen->get<bool>();
  return kept;
}

// The flags entry is written for the file's sake only: kept_of() does not read it back.
std::string text_of(const Kept& kept) {
  return nlohmann::ordered_json{
      {"flags", kept_flags}, {"x", kept.x}, {"y", kept.y}, {"maximized", kept.maximized}, {"fullscreen", kept.fullscreen}}
      .dump();
}

namespace {

constexpr const char* main_label = "main";

// The shell's states own the component; the pointer is only borrowed, and callers check it for
// null.
Plugin* plugin_of(lib::Shell& shell) { return shell.states().find<Plugin>().get(); }

// The inner size of a normal window; none while it is maximised, full screen or minimised.
std::optional<Size> normal_size(const lib::Geometry& geometry) {
  if (geometry.is_maximized() || geometry.is_fullscreen() || geometry.is_minimized()) return std::nullopt;
  const lib::Rect frame = geometry.frame();
  return Size{lib::to_uint32(double(frame.width) * geometry.scale()), lib::to_uint32(double(frame.height) * geometry.scale())};
}

// While the window is not normal nothing is written, so the last normal size stays in the file.
void keep(const std::string& folder, lib::Window& window) {
  const auto geometry = lib::geometry_of(window.gtk());
  if (const auto size = normal_size(*geometry)) (void)lib::write_small_file(folder, size_file, text_of(*size));
}

// The component's own saving: the position only while the window is normal, so that a
// maximised window comes back maximised over its earlier place.
void save_state(const std::string& folder, lib::Window& window) {
  const auto geometry = lib::geometry_of(window.gtk());
  Kept kept;
  // The earlier position is loaded first because the file is rewritten whole: a maximised window
  // changes only the states and must carry the old x and y over. With no readable file they start
  // at 0.
  if (const auto text = lib::read_small_file(path_in(folder, state_file))) kept = kept_of(*text).value_or(Kept{});
  kept.maximized = geometry->is_maximized();
  kept.fullscreen = geometry->is_fullscreen();
  if (!kept.maximized && !kept.fullscreen && !geometry->is_minimized()) {
    const lib::Rect frame = geometry->frame();
    kept.x = frame.x * geometry->scale();
    kept.y = frame.y * geometry->scale();
  }
  (void)lib::write_small_file(folder, state_file, text_of(kept));
}

// Takes physical pixels and divides by the scale, dropping any remainder: 801 at scale 2 becomes
// 400. A side never falls below 1, and without a position the frame keeps its own.
void put_inner(lib::Geometry& geometry, const Size& inner, std::optional<std::pair<int, int>> position) {
  const int scale = geometry.scale();
  lib::Rect frame = geometry.frame();
  frame.width = std::max(1, int(inner.width / unsigned(scale)));
  frame.height = std::max(1, int(inner.height / unsigned(scale)));
  if (position) {
    frame.x = position->first / scale;
    frame.y = position->second / scale;
  }
  geometry.put(frame);
}

}  // namespace

void plugin(lib::Shell& shell) {
  auto folder = lib::config_folder(shell.context().manifest.identifier);
  // The callback holds the shell by reference, so the shell must outlive it; the folder is copied
  // in. The window is looked up at each run, as it may be gone when the timer ends.
  shell.states().manage(std::make_shared<Plugin>(folder, [&shell, folder] {
    lib::Window* window = shell.window(main_label);
    if (!folder || !window) return;
    save_state(*folder, *window);
    keep(*folder, *window);
  }));
}

void fill(lib::Window& window) {
  const auto geometry = lib::geometry_of(window.gtk());
  const auto monitor = geometry->monitor();
  if (!monitor) return;
  const lib::Rect outer = geometry->outer();
  const lib::Rect frame = geometry->frame();
  const Size inner{lib::to_uint32(double(frame.width) * geometry->scale()), lib::to_uint32(double(frame.height) * geometry->scale())};
  // The decoration is what the outer frame adds to the inner size, and 0 where it adds nothing.
  const Size decoration{less(std::uint32_t(std::max(0, outer.width)), inner.width),
                        less(std::uint32_t(std::max(0, outer.height)), inner.height)};
  const Placement placement = first_run(*monitor, decoration);
  put_inner(*geometry, placement.inner, std::pair{placement.x, placement.y});
}

void restore(lib::Window& window) {
  Plugin* own = plugin_of(lib::Shell::instance());
  if (!own || !own->folder || window.label() != main_label) return;
  const std::string& folder = *own->folder;
  const auto state_text = lib::read_small_file(path_in(folder, state_file));
  // Only a missing file counts as a first run. One that exists but cannot be read or parsed still
  // lets the kept size apply below.
  if (!g_file_test(path_in(folder, state_file).c_str(), G_FILE_TEST_EXISTS)) {
    fill(window);
    return;
  }
  const auto geometry = lib::geometry_of(window.gtk());
  if (const auto text = lib::read_small_file(path_in(folder, size_file))) {
    if (const auto size = size_of(*text)) {
      const auto monitor = geometry->monitor();
      // With no monitor to compare against, the kept size is applied unchecked.
      if (!monitor || fits(*size, *monitor, geometry->title_bar_height())) put_inner(*geometry, *size, std::nullopt);
      else fill(window);
    }
  }
  const auto kept = state_text ? kept_of(*state_text) : std::nullopt;
  if (!kept) return;
  const lib::Rect frame = geometry->frame();
  const int scale = geometry->scale();
  // A position from a screen that is gone would put the window out of reach.
  if (lib::is_on_screen(double(kept->x) / scale, double(kept->y) / scale, frame.width, frame.height, geometry->monitors())) {
    // The size goes in unchanged, turned back to physical pixels, so this call only moves the
    // window.
    put_inner(*geometry, Size{std::uint32_t(frame.width * scale), std::uint32_t(frame.height * scale)}, std::pair{kept->x, kept->y});
  }
  // The states come last, over the normal size and place set above, and apply even when the
  // position was refused.
  if (kept->maximized) geometry->maximize();
  if (kept->fullscreen) geometry->fullscreen();
}

void changed(lib::Shell& shell, const std::string& label) {
  if (label != main_label) return;
  // Each move or resize starts the wait again, so a long drag ends in one save.
  if (Plugin* own = plugin_of(shell)) own->saving.restart();
}

void closing(lib::Window& window) {
  if (window.label() != main_label) return;
  Plugin* own = plugin_of(lib::Shell::instance());
  if (own && own->folder) keep(*own->folder, window);
}

}  // namespace window::state
