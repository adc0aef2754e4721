// The note-mode animation: frames on the ease curve from one window frame to another.
#pragma once

#include <functional>

#include "error.hh"
#include "view/note_mode/note_mode.hh"

namespace view::note_mode {

/// How long a window change lasts, and the pause between two frames.
inline constexpr double change_seconds = 0.275;
inline constexpr int frame_ms = 16;

/// The CSS "ease" curve (cubic-bezier(0.25, 0.1, 0.25, 1)) at the time fraction t in 0 ..= 1.
double ease(double t);
/// The frame at progress p from `from` to `to`, each number rounded (halves away from zero).
Frame frame_at(const Frame& from, const Frame& to, double p);
/// The note frame of the given size that keeps the base frame's right edge and top.
Frame note_frame(const Frame& base, double width, double height);

/// What the animation does to one window; the real ones go through the main thread.
struct Steps {
  std::function<error::Result<Frame>()> current;
  std::function<error::Result<error::Done>(const Frame&)> put;
  /// Right-edge anchoring on, and off a little after the change; failures are ignored.
  std::function<void()> anchor;
  std::function<void()> release;
  /// Seconds since the animation began; a clock of its own in tests.
  std::function<double()> elapsed;
  std::function<void()> pause;
};

/// Animates from `from` to `to`; stops at the first failed frame.
error::Result<error::Done> animate(Steps& steps, const Frame& from, const Frame& to);
/// Animates the window to the target with its right edge anchored; the frame before.
error::Result<Frame> set(Steps& steps, const Frame& target);
/// The frame before and the note frame, after animating the window to the note frame of the
/// base (the current frame when none is given).
struct Moved {
  Frame from;
  Frame note;
};
error::Result<Moved> shrink(Steps& steps, const std::optional<Frame>& base, double width, double height);

}  // namespace view::note_mode
