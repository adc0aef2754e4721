// The settling rule of a watch: changes are gathered into a burst, and the burst is reported once
// it has been quiet for `quiet`. The clock and the source of changes are given, so that the rule
// runs the same on inotify and on a script.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace file::watch {

/// How long a burst of changes must have been quiet before its event is sent.
inline constexpr std::chrono::milliseconds quiet{200};

/// The time now, on a steady clock.
using Now = std::function<std::chrono::steady_clock::time_point()>;

/// Reports a settled burst: the items it changed.
using Report = std::function<void(const std::set<std::string>& changed)>;

/// Where the changes come from.
class Source {
public:
  enum class Woken { changes, time, stop };
  virtual ~Source() = default;
  /// Waits at most `timeout` (forever without one) and adds what changed to `changed`: `changes`
  /// when it added something, `time` when nothing came, `stop` when the watch is over.
  virtual Woken wait(std::optional<std::chrono::milliseconds> timeout, std::set<std::string>& changed) = 0;
};

/// Runs the rule until the source stops: each change renews the quiet period, and a burst is
/// reported once, after it. A report that throws drops its burst; the watch goes on.
void settle(Source& source, const Now& now, const Report& report);

}  // namespace file::watch
