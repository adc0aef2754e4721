// Persistence of the "main" window's size and position: its size in ".window-size.json" (the
// inner size in physical pixels), its position and maximised and full-screen states in
// ".window-state.json", both in the per-user configuration folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lib/geometry.hh"
#include "lib/quiet.hh"
#include "lib/types.hh"

namespace window::state {

inline constexpr const char* size_file = ".window-size.json";
inline constexpr const char* state_file = ".window-state.json";
/// What the window-state component keeps: position, maximised and full screen.
inline constexpr unsigned kept_flags = 2 | 4 | 32;
/// The first-run outer size in logical pixels.
inline constexpr int first_width = 1728, first_height = 1080;
/// How long "main" must be still before its geometry is saved.
inline constexpr unsigned quiet_ms = 500;

/// A size in physical pixels.
struct Size {
  std::uint32_t width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

/// What the window-state component keeps of "main" (physical pixels).
struct Kept {
  std::int32_t x = 0, y = 0;
  bool maximized = false, fullscreen = false;
  bool operator==(const Kept&) const = default;
};

/// Whether a kept inner size fits the work area with room for the title bar (logical height).
bool fits(const Size& kept, const lib::Monitor& monitor, int title_bar);
/// The first-run inner size and outer position (physical) on a monitor, given the decoration
/// (outer minus inner size).
struct Placement {
  Size inner;
  std::int32_t x = 0, y = 0;
  bool operator==(const Placement&) const = default;
};
Placement first_run(const lib::Monitor& monitor, const Size& decoration);

/// The JSON forms of both files; none for anything else.
std::optional<Size> size_of(const std::string& text);
std::string text_of(const Size& size);
std::optional<Kept> kept_of(const std::string& text);
std::string text_of(const Kept& kept);

/// The window-state component, registered with the shell.
struct Plugin {
  std::optional<std::string> folder;
  lib::Quiet saving;
  explicit Plugin(std::optional<std::string> config, std::function<void()> save)
      : folder(std::move(config)), saving(quiet_ms, std::move(save)) {}
};

/// Registers the window-state component.
void plugin(lib::Shell& shell);
/// Gives "main" its remembered start-up size, position and states, or the first-run size.
void restore(lib::Window& window);
/// The first-run size and position on the window's monitor.
void fill(lib::Window& window);
/// A window moved or was resized; "main" is saved once it has been still for a while.
void changed(lib::Shell& shell, const std::string& label);
/// A window is about to close; "main" keeps its size.
void closing(lib::Window& window);

}  // namespace window::state
