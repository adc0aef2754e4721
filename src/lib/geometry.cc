/*
 * Answers questions about a GTK window's placement and checks whether a wanted frame would be
 * visible. GTK reports logical pixels, which the window's frame keeps, while monitor areas and the
 * outer size are multiplied by the scale factor into physical ones. The visibility check joins the
 * two by scaling the logical frame with each monitor's own factor before comparing. The number
 * helpers at the end turn arbitrary doubles into integers without an out-of-range conversion.
 */
#include "lib/geometry.hh"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lib {

namespace {

// Both areas are scaled from GDK's logical units: a work area 1920 by 1040 at scale 2 becomes 3840
// by 2080. The model name may be null, which becomes an empty string.
Monitor monitor_from(GdkMonitor* monitor) {
  GdkRectangle work{};
  gdk_monitor_get_workarea(monitor, &work);
  GdkRectangle whole{};
  gdk_monitor_get_geometry(monitor, &whole);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  const char* model = gdk_monitor_get_model(monitor);
  return Monitor{Rect{work.x * scale, work.y * scale, work.width * scale, work.height * scale}, scale,
                 Rect{whole.x * scale, whole.y * scale, whole.width * scale, whole.height * scale}, model ? model : ""};
}

// Borrows the window without taking a reference, so the window must outlive this object.
class GtkGeometry final : public Geometry {
public:
  explicit GtkGeometry(GtkWindow* window) : window_(window) {}

  Rect frame() const override {
    Rect frame;
    gtk_window_get_position(window_, &frame.x, &frame.y);
    gtk_window_get_size(window_, &frame.width, &frame.height);
    return frame;
  }
  void put(const Rect& frame) override {
    gtk_window_move(window_, frame.x, frame.y);
    // GTK requires a positive size, so zero or negative dimensions become 1.
    gtk_window_resize(window_, std::max(1, frame.width), std::max(1, frame.height));
  }
  int scale() const override { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }
  Rect outer() const override {
    const int factor = scale();
    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    // The position is left at 0, 0; callers get a size here and must take the position from the
    // frame.
    return Rect{0, 0, width * factor, height * factor};
  }
  int title_bar_height() const override {
    GtkWidget* bar = gtk_window_get_titlebar(window_);
    if (!bar) return 0;
    int natural = 0;
    gtk_widget_get_preferred_height(bar, nullptr, &natural);
    return natural;
  }
  bool is_maximized() const override { return has(GDK_WINDOW_STATE_MAXIMIZED); }
  bool is_fullscreen() const override { return has(GDK_WINDOW_STATE_FULLSCREEN); }
  bool is_minimized() const override { return has(GDK_WINDOW_STATE_ICONIFIED); }
  void maximize() override { gtk_window_maximize(window_); }
  void fullscreen() override { gtk_window_fullscreen(window_); }
  std::optional<Monitor> monitor() const override {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // Before the widget is realized it has no GDK window, so the search falls through to the
    // primary monitor and then to the first one.
    GdkMonitor* found = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
    if (!found) found = gdk_display_get_primary_monitor(display);
    if (!found && gdk_display_get_n_monitors(display) > 0) found = gdk_display_get_monitor(display, 0);
    if (!found) return std::nullopt;
    return monitor_from(found);
  }
  std::optional<Monitor> primary() const override {
    GdkMonitor* found = gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(window_)));
    if (!found) return std::nullopt;
    return monitor_from(found);
  }
  std::vector<Monitor> monitors() const override { return monitors_of(gtk_widget_get_display(GTK_WIDGET(window_))); }

private:
  // A window that is not yet realized reports none of the states.
  bool has(GdkWindowState state) const {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    return gdk && (gdk_window_get_state(gdk) & state) != 0;
  }

  GtkWindow* window_;
};

}  // namespace

std::unique_ptr<Geometry> geometry_of(GtkWindow* window) { return std::make_unique<GtkGeometry>(window); }

std::vector<Monitor> monitors_of(GdkDisplay* display) {
  std::vector<Monitor> found;
  if (!display) return found;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    // The display may give null for an index, and such entries are skipped, so the list can be
    // shorter than the count.
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) found.push_back(monitor_from(monitor));
  }
  return found;
}

bool is_on_screen(double x, double y, double width, double height, const std::vector<Monitor>& monitors, double min_width,
                  double min_height) {
  for (const double value : {x, y, width, height}) {
    // An infinite width would pass both the size test and the overlap test, so such values are
    // turned away first.
    if (!std::isfinite(value)) return false;
  }
  if (width < min_width || height < min_height) return false;
  // With no monitors this is false, so no frame counts as visible.
  return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& monitor) {
    // The work area is physical; the frame is logical at the monitor's scale.
    const double scale = monitor.scale;
    const Rect& area = monitor.work_area;
    const double left = x * scale, top = y * scale, right = (x + width) * scale, bottom = (y + height) * scale;
    // The comparisons are strict, so merely touching an edge is not enough. On a work area 3840
    // wide at 0 with scale 2, a frame at x = 1900 starts at 3800 and overlaps, while one at x =
    // 1920 starts at 3840 and does not.
    return left < area.x + area.width && right > area.x && top < area.y + area.height && bottom > area.y;
  });
}

int to_int32(double value) {
  // NaN passes through clamping unchanged, and converting it to an integer is undefined, so it is
  // handled first.
  if (std::isnan(value)) return 0;
  // Clamping comes before the cast, because converting an out-of-range double is undefined. For
  // example, -2.7 gives -2 and 1e12 gives 2147483647.
  return static_cast<int>(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

unsigned to_uint32(double value) {
  if (std::isnan(value)) return 0;
  // Rounding precedes clamping: 2.5 gives 3, -0.4 gives 0, and infinity gives 4294967295.
  return static_cast<unsigned>(std::clamp(std::round(value), 0.0, double(std::numeric_limits<unsigned>::max())));
}

}  // namespace lib
