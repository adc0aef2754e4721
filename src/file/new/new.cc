/*
 * Turns a request for a document window into a built, positioned GTK window in two stages. The
 * first runs in the caller: under the documents lock it registers the document and copies into a
 * plain order all that later placement needs. The second runs from the main loop, makes the
 * window, picks a position and prepares it, without taking that lock here. Placement arithmetic is
 * done in physical pixels and kept apart from GTK, whose calls take logical ones, so values are
 * multiplied by the scale factor on the way in and divided on the way out.
 */
#include "file/new/new.hh"

#include <algorithm>
#include <cmath>
#include <limits>

#include "edit/spelling/spelling.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/main_loop.hh"
#include "lib/shell.hh"
#include "shot/preview.hh"
#include "view/note_mode/note_mode.hh"
#include "window/appearance/appearance.hh"

namespace file::new_window {

namespace {

using window::documents::WindowPlace;

// Clamping comes before the cast because converting an out-of-range double to an integer is
// undefined in C++. NaN passes through a clamp unchanged, so it is handled first.
std::int32_t to_int32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(
      std::clamp(std::round(value), double(std::numeric_limits<std::int32_t>::min()), double(std::numeric_limits<std::int32_t>::max())));
}

std::uint32_t to_uint32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::uint32_t>(std::clamp(std::round(value), 0.0, double(std::numeric_limits<std::uint32_t>::max())));
}

// The subtraction is unsigned: an outer size below the inner one would wrap round to a huge
// number, so it counts as no decoration.
std::uint32_t decoration(std::uint32_t outer, std::uint32_t inner) { return outer > inner ? outer - inner : 0; }

// What the new window is built from: the manifest's entry under its own label.
lib::WindowEntry entry_for(lib::Shell& shell, const std::string& label) {
  lib::WindowEntry entry = shell.context().manifest.window;
  entry.label = label;
  return entry;
}

// Holds labels and values, no window pointers, because windows can close between the request and
// the build. `offset` is in logical pixels; zero means taking the reference's exact position.
struct Order {
  std::string label;
  std::optional<std::string> reference;
  double offset = cascade_step;
  std::optional<WindowPlace> closed_place;
  std::optional<nlohmann::json> scene;
};

// The outer positions of the program's other windows, in physical pixels; a window not yet
// shown gives the position it will be shown at.
std::vector<Position> positions_besides(lib::Shell& shell, const std::string& label) {
  std::vector<Position> taken;
  for (const auto& each : shell.labels()) {
    lib::Window* other = each == label ? nullptr : shell.window(each);
    if (!other || !other->gtk()) continue;
    // Each window's position is scaled by its own factor, since GTK reports it in logical pixels
    // while the cascade compares physical ones.
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(other->gtk())));
    int x = 0, y = 0;
    gtk_window_get_position(other->gtk(), &x, &y);
    taken.emplace_back(x * scale, y * scale);
  }
  return taken;
}

void build(lib::Shell& shell, const Order& order) {
  std::vector<std::string> scripts;
  std::optional<Size> size;
  if (order.scene) {
    scripts.push_back(shot::preview::preview_script(*order.scene));
    const auto page = shot::preview::window_size_of(*order.scene);
    size = Size{page.first, page.second};
  }
  lib::Window& window = shell.make_window(entry_for(shell, order.label), order.label, scripts);
  std::optional<view::note_mode::Frame> frame;
  // The frame is taken for "main" even when a reference or closed place then wins below.
  if (order.label == "main") frame = view::note_mode::take_normal(shell);

  std::optional<WindowPlace> reference;
  // The reference was chosen when the window was ordered and may have closed since; the closed
  // place or the frame then serves instead.
  if (order.reference && shell.window(*order.reference)) reference = window::documents::normal_place(shell, *order.reference);
  // Failures to size or move leave the window where the shell put it; it is prepared anyway.
  if (reference) {
    (void)place(window, *reference, size, order.offset, positions_besides(shell, order.label));
  } else if (order.closed_place) {
    // The closed place is physical: an inner width of 1600 at scale 2 becomes 800. The floor of 1
    // is there because GTK refuses a zero size.
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window.gtk())));
    gtk_window_resize(window.gtk(), std::max(1, int(order.closed_place->inner_width) / scale),
                      std::max(1, int(order.closed_place->inner_height) / scale));
    gtk_window_move(window.gtk(), order.closed_place->x / scale, order.closed_place->y / scale);
  } else if (frame) {
    view::note_mode::place_frame(window, *frame);
  }
  prepare(window);
  if (order.scene) shot::preview::set_for_scene(window, *order.scene);
}

}  // namespace

Placement cascade(const WindowPlace& reference, const std::optional<Size>& size, double offset, double scale,
                  const std::optional<Area>& work_area) {
  Placement placement;
  // 64-bit sums keep a position near the int32 limit from overflowing when a shift or a width is
  // added.
  std::int64_t outer_width = reference.outer_width, outer_height = reference.outer_height;
  if (size) {
    placement.inner_width = to_uint32(size->width * scale);
    placement.inner_height = to_uint32(size->height * scale);
    // The reference lends its decoration to the new size: outer 820 around inner 800, with a
    // requested 1000 at scale 1, gives an outer width of 1020.
    outer_width = std::int64_t(placement.inner_width) + decoration(reference.outer_width, reference.inner_width);
    outer_height = std::int64_t(placement.inner_height) + decoration(reference.outer_height, reference.inner_height);
  } else {
    placement.inner_width = reference.inner_width;
    placement.inner_height = reference.inner_height;
  }
  // The margin comes from the fixed step, not from `offset`, so the corner stays inset even when
  // the offset is zero.
  const std::int64_t margin = to_int32(cascade_step * scale);
  const std::int64_t shift = to_int32(offset * scale);
  std::int64_t x = std::int64_t(reference.x) + shift, y = std::int64_t(reference.y) + shift;
  if (work_area) {
    const std::int64_t right = std::int64_t(work_area->x) + work_area->width;
    const std::int64_t bottom = std::int64_t(work_area->y) + work_area->height;
    const auto fits = [&](std::int64_t left, std::int64_t top) { return left + outer_width <= right && top + outer_height <= bottom; };
    // With an area of 1920 by 1080 at the origin, scale 1 and an outer size of 800 by 600, a
    // reference at 1100, 300 moves to 1128, 328. Its right edge would be 1928, so it goes to 28,
    // 28.
    if (!fits(x, y)) {
      // Start the cascade again from the corner; a window larger than the area keeps the reference's position.
      const std::int64_t corner_x = work_area->x + margin, corner_y = work_area->y + margin;
      if (fits(corner_x, corner_y)) {
        x = corner_x;
        y = corner_y;
      } else {
        x = reference.x;
        y = reference.y;
      }
    }
  }
  placement.x = to_int32(double(x));
  placement.y = to_int32(double(y));
  return placement;
}

Placement cascade_past(const WindowPlace& reference, const std::optional<Size>& size, double offset, double scale,
                       const std::optional<Area>& work_area, const std::vector<Position>& taken) {
  Placement placement = cascade(reference, size, offset, scale, work_area);
  // A zero offset would return the same position at each step, so searching on is pointless.
  if (offset == 0) return placement;
  const auto is_taken = [&](const Placement& candidate) {
    return std::find(taken.begin(), taken.end(), Position{candidate.x, candidate.y}) != taken.end();
  };
  // Each step lands on a new position or repeats one, so one step per taken position is enough.
  for (std::size_t step = 0; step < taken.size() && is_taken(placement); ++step) {
    // Only the position advances; the sizes stay the reference's. From 100, 100 with offset 28 at
    // scale 1, and 128, 128 and 156, 156 taken, two steps lead to 184, 184.
    WindowPlace from = reference;
    from.x = placement.x;
    from.y = placement.y;
    placement = cascade(from, size, offset, scale, work_area);
  }
  return placement;
}

error::Result<error::Done> place(lib::Window& window, const WindowPlace& reference, const std::optional<Size>& size, double offset,
                                 const std::vector<Position>& taken) {
  GtkWindow* gtk = window.gtk();
  if (!gtk) return error::Error("the window is gone");
  const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(gtk)));
  // The GdkWindow exists only once the widget is realized, and the monitor lookup needs it while
  // the window is still hidden. Without a monitor the area stays empty and the cascade skips its
  // edge test.
  gtk_widget_realize(GTK_WIDGET(gtk));
  std::optional<Area> area;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gtk));
  if (GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr) {
    GdkRectangle work{};
    gdk_monitor_get_workarea(monitor, &work);
    area = Area{work.x * scale, work.y * scale, work.width * scale, work.height * scale};
  }
  const Placement placement = cascade_past(reference, size, offset, scale, area, taken);
  // Back to logical pixels; a width of 1 at scale 2 divides to 0 and is raised to 1.
  gtk_window_resize(gtk, std::max(1, int(placement.inner_width / unsigned(scale))),
                    std::max(1, int(placement.inner_height / unsigned(scale))));
  gtk_window_move(gtk, placement.x / scale, placement.y / scale);
  return error::Done{};
}

void make_window(lib::Shell& shell, const std::optional<std::string>& path, const std::optional<nlohmann::json>& scene) {
  Order order;
  order.scene = scene;
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    std::vector<std::string> previews;
    if (scene) {
      // Gathered before the new entry gets its own preview mark, so it does not list itself among
      // those it replaces.
      for (const auto& [label, document] : documents.windows) {
        if (document.preview) previews.push_back(label);
      }
    }
    order.label = documents.order(path);
    order.reference = documents.front;
    if (scene) {
      auto& made = documents.windows[order.label];
      made.preview = true;
      made.replaces = previews;
      // A preview takes the place of the one it replaces.
      if (!previews.empty()) {
        order.reference = previews.front();
        order.offset = 0;
      }
    }
    order.closed_place = documents.closed_place;
  }
  // Windows are built by the main loop, after whatever called us has returned.
  lib::post_to_main_loop([&shell, order] { build(shell, order); });
}

void prepare(lib::Window& window) {
  window_made(lib::Shell::instance(), window);
  edit::spelling::enable(window);
  window::appearance::paint(window, window::appearance::is_dark(window));
  // The label, not the window, is remembered: the window may be gone in 3 s.
  auto* label = new std::string(window.label());
  // Fires once. GLib calls the last function when the source is removed, which frees the label.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, show_fail_safe_ms,
      [](gpointer data) -> gboolean {
        const auto* wanted = static_cast<std::string*>(data);
        // A window already shown is left alone. Otherwise this does the same two steps as
        // `show_window`, in the same order.
        if (lib::Window* found = lib::Shell::instance().window(*wanted); found && !found->is_visible()) {
          found->show();
          shot::preview::close_replaced(lib::Shell::instance(), *wanted);
        }
        return G_SOURCE_REMOVE;
      },
      label, [](gpointer data) { delete static_cast<std::string*>(data); });
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  dispatcher.add_sync("open_window", [](Call& call) -> Outcome {
    // The reply goes out before the window exists, since building is only queued here.
    make_window(call.shell, std::nullopt);
    return Outcome::none();
  });
  dispatcher.add_sync("show_window", [](Call& call) -> Outcome {
    if (lib::Window* window = call.shell.window(call.label)) window->show();
    shot::preview::close_replaced(call.shell, call.label);
    return Outcome::none();
  });
}

}  // namespace file::new_window
