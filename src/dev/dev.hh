// The makers' event recorder, switched from the Dev menu; the page does the recording. An
// ordinary build has no Dev menu and never registers its state, so these do nothing there.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "error.hh"
#include "lib/types.hh"

namespace dev {

/// The Dev menu's recording item and the window that records, if any.
struct Recording {
  /// Writes the item's text.
  std::function<void(const std::string&)> set_text;
  std::mutex lock;
  std::optional<std::string> label;
};

/// Starts recording in the front document window, or stops the window that records.
error::Result<error::Done> toggle(lib::Shell& shell);
/// Gives the item the text of the state: start while nobody records, stop while a window does.
error::Result<error::Done> relabel(lib::Shell& shell);
/// Stops recording a destroyed window.
void destroyed(lib::Shell& shell, const std::string& label);

}  // namespace dev
