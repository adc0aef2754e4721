// The makers' screenshot tooling; an ordinary build has no Shot menu, so these do nothing.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include "lib/types.hh"

namespace shot {

/// The running screenshot windows by label.
struct Shots {
  std::mutex lock;
  std::map<std::string, std::string> running;
};

namespace fill {
/// Fills the screenshot menu when it exists.
void list(lib::Shell& shell);
/// Writes the focused window's size on the window-size item when it exists.
void show_size(lib::Window& window);
}  // namespace fill

namespace take {
/// Stops the screenshot run of a closing screenshot window.
void closed(lib::Shell& shell, const std::string& label);
}  // namespace take

}  // namespace shot
