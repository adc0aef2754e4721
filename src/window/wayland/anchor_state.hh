// The bookkeeping behind right-edge anchoring: which xdg surface belongs to which window surface
// and its last geometry width, the shift still to apply to the anchored surface's next buffer,
// and where the pointer is, so that a surface moved under a still pointer can be told.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace window::wayland {

/// A pointer motion to hand to GDK: time stamp and surface-local position (24.8 fixed point).
struct Motion {
  std::uint32_t time = 0;
  std::int32_t x = 0, y = 0;
  bool operator==(const Motion&) const = default;
};

/// The state of one process; touched on the main thread only.
class AnchorState {
public:
  static constexpr std::size_t capacity = 64;

  /// An xdg surface was made for a window surface.
  void surface_made(std::uint32_t xdg_surface, std::uint32_t surface);
  /// An xdg surface's window geometry changed to this width.
  void geometry(std::uint32_t xdg_surface, std::int32_t width);
  /// The shift to add to a buffer attached to the surface now; 0 when none. `offsets_allowed`
  /// is false from the surface version on which attach offsets are a protocol error.
  std::int32_t attach(std::uint32_t surface, bool offsets_allowed = true);

  void pointer_enter(std::uint32_t surface, std::int32_t x, std::int32_t y);
  void pointer_leave();
  void pointer_motion(std::uint32_t time, std::int32_t x, std::int32_t y);

  /// Anchoring on for the surface.
  void on(std::uint32_t surface);
  /// Anchoring off for the surface (nothing when it is not the anchored one); the motion to send
  /// when a watched pointer over it saw the surface move.
  std::optional<Motion> off(std::uint32_t surface, bool pointer_watched);

  std::uint32_t anchored() const { return anchored_; }
  std::int32_t pending() const { return pending_; }
  std::int32_t moved() const { return moved_; }

private:
  struct Entry {
    std::uint32_t xdg_surface = 0, surface = 0;
    std::int32_t width = 0;
  };
  std::array<Entry, capacity> surfaces_{};
  std::size_t next_ = 0;
  std::uint32_t anchored_ = 0;
  std::int32_t pending_ = 0;
  std::uint32_t over_ = 0;
  std::int32_t pointer_x_ = 0, pointer_y_ = 0;
  std::uint32_t pointer_time_ = 0;
  std::int32_t moved_ = 0;
};

}  // namespace window::wayland
