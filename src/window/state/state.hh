// Persistence of the "main" window's size and position.
#pragma once

#include <string>
#include "lib/types.hh"

namespace window::state {

/// The window-state component.
struct Plugin {};

/// Registers the window-state component.
void plugin(lib::Shell& shell);
/// Gives the window its remembered start-up size and position.
void restore(lib::Window& window);
/// A window moved or was resized.
void changed(lib::Shell& shell, const std::string& label);
/// A window is about to close.
void closing(lib::Window& window);

}  // namespace window::state
