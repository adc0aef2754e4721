// A window's geometry as the features see it: position and size, scale, states and the monitors
// around it, behind one interface so that the arithmetic on it can run against a fake.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace lib {

/// A rectangle in whole pixels.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

/// One monitor: its work area and whole area in physical pixels, its scale factor and name.
struct Monitor {
  Monitor() = default;
  Monitor(Rect work, int factor, Rect whole = {}, std::string own = {})
      : work_area(work), scale(factor), area(whole), name(std::move(own)) {}
  Rect work_area;
  int scale = 1;
  Rect area;
  std::string name;
  bool operator==(const Monitor&) const = default;
};

/// The geometry of one window; used on the main thread only.
class Geometry {
public:
  virtual ~Geometry() = default;
  /// Position and size in logical pixels, as the window was last placed.
  virtual Rect frame() const = 0;
  /// Moves the window, then resizes it, in logical pixels.
  virtual void put(const Rect& frame) = 0;
  virtual int scale() const = 0;
  /// The outer size in physical pixels (the GTK window size: drawn decorations are its own).
  virtual Rect outer() const = 0;
  /// The natural height of the title-bar widget in logical pixels; 0 without one.
  virtual int title_bar_height() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_minimized() const = 0;
  virtual void maximize() = 0;
  virtual void fullscreen() = 0;
  /// The window's current monitor, else the primary one, else the first; none without monitors.
  virtual std::optional<Monitor> monitor() const = 0;
  /// The display's primary monitor, when it names one.
  virtual std::optional<Monitor> primary() const = 0;
  virtual std::vector<Monitor> monitors() const = 0;
};

/// The geometry of a GTK window.
std::unique_ptr<Geometry> geometry_of(GtkWindow* window);

/// The monitors of a display in its own order (physical work areas).
std::vector<Monitor> monitors_of(GdkDisplay* display);

/// Whether a frame in logical pixels can be put on screen: finite, at least `min_width` by
/// `min_height`, and meeting the work area of one of the monitors.
bool is_on_screen(double x, double y, double width, double height, const std::vector<Monitor>& monitors, double min_width = 480,
                  double min_height = 320);

/// A double as a 32-bit integer: truncated toward zero, clamped, NaN as 0.
int to_int32(double value);
/// A double rounded to the nearest integer (halves away from zero), clamped to 0 ..= 2^32 - 1.
unsigned to_uint32(double value);

}  // namespace lib
