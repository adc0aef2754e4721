// Making and preparing document windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "error.hh"
#include "window/documents/documents.hh"
#include "lib/hook.hh"
#include "lib/types.hh"

namespace file::new_window {

/// How long a window may stay hidden before the shell shows it anyway, in milliseconds.
inline constexpr unsigned show_fail_safe_ms = 3000;
/// The step between a window and the next one made from it, in logical pixels.
inline constexpr double cascade_step = 28;

/// A monitor's work area in physical pixels.
struct Area {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

/// Where `place` puts a window: its inner size and outer position, in physical pixels.
struct Placement {
  std::uint32_t inner_width = 0, inner_height = 0;
  std::int32_t x = 0, y = 0;
  bool operator==(const Placement&) const = default;
};

/// A requested inner size in logical pixels.
struct Size {
  double width = 0, height = 0;
};

/// The cascade: the reference's position moved by the offset, or the work area's corner plus one
/// step when that would pass the work area's right or bottom edge, or the reference's own position
/// when even the corner does not fit.
Placement cascade(const window::documents::WindowPlace& reference, const std::optional<Size>& size, double offset, double scale,
                  const std::optional<Area>& work_area);

/// An outer position in physical pixels.
using Position = std::pair<std::int32_t, std::int32_t>;

/// The cascade from a reference, stepped on again from each candidate position that another
/// window already takes, so no two windows share a frame; a zero offset (a preview replacing
/// another) takes its reference's position as it is.
Placement cascade_past(const window::documents::WindowPlace& reference, const std::optional<Size>& size, double offset, double scale,
                       const std::optional<Area>& work_area, const std::vector<Position>& taken);

/// Registers and starts building a document window for a path (none: an empty one); returns at once.
/// With a screenshot scene the window is a preview that replaces the earlier previews.
void make_window(lib::Shell& shell, const std::optional<std::string>& path, const std::optional<nlohmann::json>& scene = std::nullopt);

/// Sizes and moves a window from a reference place, past the positions of `taken` (main thread).
error::Result<error::Done> place(lib::Window& window, const window::documents::WindowPlace& reference, const std::optional<Size>& size,
                                 double offset, const std::vector<Position>& taken = {});

/// Announced when a document window is prepared; the root attaches its menu bar there.
inline lib::Hook<lib::Shell&, lib::Window&> window_made;

/// Prepares a document window: `window_made`, spelling, paint, and the fail-safe that shows it.
void prepare(lib::Window& window);

/// Registers `open_window` and `show_window`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::new_window
