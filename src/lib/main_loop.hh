// Running work on the GTK main thread from anywhere: the one way back to the main loop.
#pragma once

#include <functional>

namespace lib {

/// Whether the calling thread is the main thread (the owner of the default main context).
bool is_main_thread();
/// Runs the work on the main thread: at once when called there, otherwise posted without waiting.
void on_main_loop(std::function<void()> work);
/// Posts the work to the main loop, also from the main thread; it runs after the current event.
void post_to_main_loop(std::function<void()> work);
/// Posts the work like `post_to_main_loop`; false when the loop is closed. `dropped` runs once
/// the loop lets the work go, after it ran or in its place, so a caller waiting is released.
bool post_to_main_loop(std::function<void()> work, std::function<void()> dropped);
/// Ends the main loop's service: work posted later is refused, and work still waiting is
/// dropped, since the loop will never run it.
void close_main_loop();
/// Runs work that was handed to a GLib callback or a worker: an exception it throws is logged
/// and goes no further, since one escaping there would end the program.
void run_guarded(const std::function<void()>& work) noexcept;

}  // namespace lib
