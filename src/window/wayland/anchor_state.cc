/*
 * Turns width changes of the anchored surface into a sideways shift for its next buffer.
 * geometry() adds old minus new width to the pending shift, attach() hands the sum out once, and
 * off() returns a corrected pointer position if the surface moved under a resting pointer. Going
 * from 800 to 500 wide gives a shift of 300, and off() then takes 300 * 256 = 76800 from the
 * pointer's x.
 */
#include "window/wayland/anchor_state.hh"

namespace window::wayland {

void AnchorState::surface_made(std::uint32_t xdg_surface, std::uint32_t surface) {
  surfaces_[next_] = Entry{xdg_surface, surface, 0};
  // The table is a ring: the 65th entry replaces the first.
  next_ = (next_ + 1) % capacity;
}

void AnchorState::geometry(std::uint32_t xdg_surface, std::int32_t width) {
  for (auto& entry : surfaces_) {
    // Unused slots hold id 0, so an id of 0 must match none.
    if (entry.xdg_surface != xdg_surface || xdg_surface == 0) continue;
    // The first geometry of a surface has nothing to compare with.
    if (anchored_ != 0 && anchored_ == entry.surface && entry.width != 0) pending_ += entry.width - width;
    entry.width = width;
    return;
  }
}

std::int32_t AnchorState::attach(std::uint32_t surface, bool offsets_allowed) {
  if (!offsets_allowed || anchored_ == 0 || pending_ == 0 || surface != anchored_) return 0;
  const std::int32_t shift = pending_;
  if (surface == over_) moved_ += shift;
  pending_ = 0;
  return shift;
}

void AnchorState::pointer_enter(std::uint32_t surface, std::int32_t x, std::int32_t y) {
  over_ = surface;
  pointer_x_ = x;
  pointer_y_ = y;
  moved_ = 0;
}

void AnchorState::pointer_leave() {
  over_ = 0;
  moved_ = 0;
}

void AnchorState::pointer_motion(std::uint32_t time, std::int32_t x, std::int32_t y) {
  pointer_time_ = time;
  pointer_x_ = x;
  pointer_y_ = y;
  moved_ = 0;
}

void AnchorState::on(std::uint32_t surface) {
  anchored_ = surface;
  pending_ = 0;
  moved_ = 0;
}

std::optional<Motion> AnchorState::off(std::uint32_t surface, bool pointer_watched) {
  if (surface == 0 || surface != anchored_) return std::nullopt;
  anchored_ = 0;
  pending_ = 0;
  if (!pointer_watched || over_ != surface || moved_ == 0) return std::nullopt;
  // The surface moved right under a pointer that stayed: the pointer is that far further left on it.
  pointer_x_ -= moved_ * 256;
  moved_ = 0;
  return Motion{pointer_time_, pointer_x_, pointer_y_};
}

}  // namespace window::wayland
