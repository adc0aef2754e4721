/*
 * Tracks which window records by its label in the shell's Recording state, and keeps the menu
 * item's text in step. toggle and destroyed change the label under its lock, release the lock and
 * then call relabel, which takes it again. The mutex is not recursive, so relabel must stay
 * outside their locked blocks.
 */
#include "dev/dev.hh"

#include <utility>

#include "lib/bridge/events.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"
#include "words/words.hh"

namespace dev {

error::Result<error::Done> toggle(lib::Shell& shell) {
  const auto recording = shell.states().find<Recording>();
  if (!recording) return error::Done{};
  std::string target, id;
  {
    std::lock_guard hold(recording->lock);
    if (recording->label) {
      // Taking the label also empties it; the stop message goes to the window that was recording,
      // even if another is in front now.
      target = *std::exchange(recording->label, std::nullopt);
      id = "stopRecording";
    } else {
      auto& documents = window::documents::of(shell);
      std::lock_guard registry(documents.lock);
      if (!documents.front) return error::Done{};
      target = *documents.front;
      recording->label = target;
      id = "startRecording";
    }
  }
  lib::bridge::emit_to(shell, target, "menu", lib::bridge::Json(id));
  return relabel(shell);
}

error::Result<error::Done> relabel(lib::Shell& shell) {
  const auto recording = shell.states().find<Recording>();
  if (!recording) return error::Done{};
  bool is_recording = false;
  {
    std::lock_guard hold(recording->lock);
    is_recording = recording->label.has_value();
  }
  if (!recording->set_text) return error::Error("the recording item is gone");
  recording->set_text(words::say_with(is_recording ? "menu.stopRecording" : "menu.startRecording"));
  return error::Done{};
}

void destroyed(lib::Shell& shell, const std::string& label) {
  const auto recording = shell.states().find<Recording>();
  if (!recording) return;
  {
    std::lock_guard hold(recording->lock);
    // An empty label differs from any string, so this also returns when nobody records.
    if (recording->label != label) return;
    recording->label.reset();
  }
  (void)relabel(shell);
}

}  // namespace dev
