/*
 * Moves a window between two frames along an easing curve, driven by the clock and the calls that
 * Steps provides. Both set and shrink read the current frame first, animate from it with the
 * window anchored, and return it so that the caller can go back to it.
 */
#include "view/note_mode/motion.hh"

#include <algorithm>
#include <cmath>

namespace view::note_mode {

namespace {

// One coordinate of the cubic Bezier curve from (0, 0) to (1, 1) with inner control values a, b.
double bezier(double a, double b, double s) {
  const double rest = 1 - s;
  return 3 * a * s * rest * rest + 3 * b * s * s * rest + s * s * s;
}

double step(double from, double to, double p) { return std::round(from + p * (to - from)); }

}  // namespace

double ease(double t) {
  double low = 0, high = 1;
  // Finds the curve parameter whose horizontal coordinate is t by halving; this works because that
  // coordinate only rises. Thirty halvings narrow it to about a billionth.
  for (int i = 0; i < 30; ++i) {
    const double mid = (low + high) / 2;
    if (t > bezier(0.25, 0.25, mid)) low = mid;
    else high = mid;
  }
  return bezier(0.1, 1, (low + high) / 2);
}

Frame frame_at(const Frame& from, const Frame& to, double p) {
  return Frame{step(from.x, to.x, p), step(from.y, to.y, p), step(from.width, to.width, p), step(from.height, to.height, p)};
}

Frame note_frame(const Frame& base, double width, double height) {
  const double note_width = std::round(width), note_height = std::round(height);
  // The right edge and the top stay put: a base at x 100 and 800 wide with a note 300 wide gives x
  // 600.
  return Frame{base.x + base.width - note_width, base.y, note_width, note_height};
}

error::Result<error::Done> animate(Steps& steps, const Frame& from, const Frame& to) {
  for (;;) {
    // Progress follows elapsed time, not a count of frames, so slow frames make the motion coarser
    // but not longer.
    const double t = std::min(1.0, steps.elapsed() / change_seconds);
    // The last frame is the target itself, so the curve's rounding never leaves it short.
    const Frame frame = t >= 1 ? frame_at(from, to, 1) : frame_at(from, to, ease(t));
    if (auto put = steps.put(frame); !put) return put.error();
    if (t >= 1) return error::Done{};
    steps.pause();
  }
}

namespace {

error::Result<error::Done> at_right_edge(Steps& steps, const Frame& from, const Frame& to) {
  steps.anchor();
  auto result = animate(steps, from, to);
  // Released before the result is looked at, so a failed animation does not leave the window
  // anchored.
  steps.release();
  return result;
}

}  // namespace

error::Result<Frame> set(Steps& steps, const Frame& target) {
  auto current = steps.current();
  if (!current) return current.error();
  if (auto moved = at_right_edge(steps, current.value(), target); !moved) return moved.error();
  return current.value();
}

error::Result<Moved> shrink(Steps& steps, const std::optional<Frame>& base, double width, double height) {
  auto current = steps.current();
  if (!current) return current.error();
  // A given base only decides where the note goes; the motion still starts from the current frame.
  const Frame note = note_frame(base.value_or(current.value()), width, height);
  if (auto moved = at_right_edge(steps, current.value(), note); !moved) return moved.error();
  return Moved{current.value(), note};
}

}  // namespace view::note_mode
