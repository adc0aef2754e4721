/*
 * Gathers changed paths from a source and reports them as one batch once `quiet` has passed
 * without another change, until the source says stop.
 */
#include "file/watch/settle.hh"

#include <algorithm>

namespace file::watch {

void settle(Source& source, const Now& now, const Report& report) {
  std::set<std::string> changed;
  std::chrono::steady_clock::time_point due;
  for (;;) {
    std::optional<std::chrono::milliseconds> timeout;
    // With nothing gathered there is no timeout. Rounding up turns 0.4 ms left into 1 ms; rounding
    // down would give 0 and spin until `due`.
    if (!changed.empty()) timeout = std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(due - now()));
    const Source::Woken woken = source.wait(timeout, changed);
    if (woken == Source::Woken::stop) return;
    // Each new change moves the deadline on, so a steady stream of them delays the report.
    if (woken == Source::Woken::changes) due = now() + quiet;
    if (!changed.empty() && now() >= due) {
      try {
        report(changed);
      } catch (...) {
        // An event that cannot be sent is dropped; the watch goes on.
      }
      changed.clear();
    }
  }
}

}  // namespace file::watch
