// Note mode: a document window shrunk to a note at the right edge of its screen.
#pragma once

#include <optional>
#include "lib/types.hh"

namespace view::note_mode {

/// A window frame in logical pixels.
struct Frame {
  double x = 0, y = 0, width = 0, height = 0;
};

/// The frame "main" had before note mode when the program last ended while it was a note.
std::optional<Frame> take_normal(lib::Shell& shell);
/// Puts a window at a frame.
void place_frame(lib::Window& window, const Frame& frame);

}  // namespace view::note_mode
