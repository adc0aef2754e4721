// Reading and changing GTK windows from other threads: the work runs on the main thread and the
// caller waits for its result.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "error.hh"
#include "lib/main_loop.hh"

// Inside lib: a namespace of this name beside GTK's own gtk_main() function is not allowed.
namespace lib::gtk_main {

/// The failure when the window's native window is gone before the work ran.
inline constexpr const char* not_received = "failed to receive message";
/// The failure when the main loop has ended and can take no more work.
inline constexpr const char* not_sent = "failed to send message to the main thread";

/// Finds a window's GTK window on the main thread; null when it is gone.
using Lookup = std::function<GtkWindow*()>;

/// Runs the work with the window on the main thread and gives its result. Called on the main
/// thread it runs at once; elsewhere it blocks until the main thread has run it.
template <typename T>
error::Result<T> on_main(Lookup lookup, std::function<T(GtkWindow*)> work) {
  if (lib::is_main_thread()) {
    GtkWindow* window = lookup();
    if (!window) return error::Error(not_received);
    return work(window);
  }
  // One slot: the work fills it, or breaks it by being dropped.
  auto slot = std::make_shared<std::promise<std::unique_ptr<T>>>();
  auto future = slot->get_future();
  auto answered = std::make_shared<bool>(false);
  const bool posted = lib::post_to_main_loop(
      [slot, answered, lookup = std::move(lookup), work = std::move(work)] {
        GtkWindow* window = lookup();
        if (!window) return;
        // Answered only once the work has given its value: work that throws is dropped instead.
        slot->set_value(std::make_unique<T>(work(window)));
        *answered = true;
      },
      [slot, answered] {
        if (!*answered) slot->set_value(nullptr);
      });
  if (!posted) return error::Error(not_sent);
  auto result = future.get();
  if (!result) return error::Error(not_received);
  return std::move(*result);
}

}  // namespace lib::gtk_main
