// Note mode: a document window shrunk to a note at the right edge of where it stood, and grown
// back; the frame of "main" before it became a note outlives the program.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/types.hh"

namespace view::note_mode {

/// A window frame in logical pixels.
struct Frame {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Frame&) const = default;
};

/// The JSON form of a frame: {"x", "y", "width", "height"} in this order.
nlohmann::ordered_json to_json(const Frame& frame);
/// A frame from its JSON form or an array of the four numbers; none for anything else.
std::optional<Frame> frame_of(const nlohmann::ordered_json& value);

/// The name of the file that keeps the normal frame of "main" while it is a note.
inline constexpr const char* normal_file = ".note-mode-frame.json";

namespace normal {
/// Writes the frame to the note file in the folder (made with its parents); failures are ignored.
void keep(const std::string& folder, const Frame& frame);
/// Deletes the note file in the folder; a failure is ignored.
void forget(const std::string& folder);
/// Reads the note file of the folder and deletes it, whether or not it held a frame.
std::optional<Frame> take(const std::string& folder);
}  // namespace normal

/// The configuration folder when the window is "main"; none for every other label.
std::optional<std::string> kept_in(lib::Shell& shell, const std::string& label);

/// The frame "main" had before note mode when the program last ended while it was a note; the
/// file is gone afterwards. None for a frame that would not land on a screen.
std::optional<Frame> take_normal(lib::Shell& shell);
/// Puts a window at a frame without animation (posted to the main thread).
void place_frame(lib::Window& window, const Frame& frame);

/// Registers `shrink_window`, `reset_note_window` and `set_window_frame`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace view::note_mode
