// Work that runs once a burst of calls has stopped: every call restarts one GLib timer.
#pragma once

#include <functional>

#include <glib.h>

namespace lib {

/// Runs the work once the calls have stopped for the given time (main thread).
class Quiet {
public:
  Quiet(unsigned ms, std::function<void()> work) : ms_(ms), work_(std::move(work)) {}
  ~Quiet();
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
  /// Starts the wait again; whether one was already running.
  bool restart();
  /// Whether the work is still to run; false again while it runs.
  bool is_pending() const { return source_ != 0; }

private:
  unsigned ms_;
  std::function<void()> work_;
  guint source_ = 0;
};

}  // namespace lib
