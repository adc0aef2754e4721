/*
 * Tests on a simulated clock how settle() gathers changes into reports. Script is both the source
 * and the clock: wait() either hands over the next step or moves the time on by the whole timeout,
 * and run() passes the same clock to settle() and notes the moment of each report. No real time
 * passes, so the expected moments are exact.
 */
#include "file/watch/settle.hh"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using file::watch::quiet;
using file::watch::Source;
using Clock = std::chrono::steady_clock;

// A scripted source on a clock of its own: each step arrives at its time, and waiting moves the
// clock on by as long as the wait lasted.
class Script : public Source {
public:
  struct Step {
    std::chrono::milliseconds at;
    std::set<std::string> changed;  // empty: the watch is dropped
  };
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {}

  Woken wait(std::optional<std::chrono::milliseconds> timeout, std::set<std::string>& changed) override {
    // A step due exactly when the wait ends still arrives: at 0 ms with a timeout of 50 ms, a step
    // at 50 is delivered and one at 51 is not.
    if (next_ == steps_.size() || (timeout && steps_[next_].at > now_ + *timeout)) {
      // This check has to come before the timeout is read, as there may be none.
      if (!timeout) return Woken::stop;  // nothing more will come
      now_ += *timeout;
      return Woken::time;
    }
    const Step& step = steps_[next_++];
    // A step whose time has already passed must not turn the clock back.
    now_ = std::max(now_, step.at);
    if (step.changed.empty()) return Woken::stop;
    changed.insert(step.changed.begin(), step.changed.end());
    return Woken::changes;
  }

  Clock::time_point now() const { return Clock::time_point(now_); }

private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::chrono::milliseconds now_{0};
};

struct Reported {
  std::chrono::milliseconds at;
  std::set<std::string> changed;
  bool operator==(const Reported&) const = default;
};

std::vector<Reported> run(Script& script, bool throwing = false) {
  std::vector<Reported> reported;
  file::watch::settle(
      script, [&] { return script.now(); },
      [&](const std::set<std::string>& changed) {
        reported.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(script.now().time_since_epoch()), changed});
        // The report is noted before the throw, so a repeated one would appear as an extra entry.
        if (throwing && reported.size() == 1) throw std::runtime_error("not sent");
      });
  return reported;
}

TEST(Settle, ABurstOfChangesCloserThanTheQuietPeriodIsReportedOnceAfterItsLast) {
  std::vector<Script::Step> burst;
  // The writes fall at 0, 7, ... 133 ms, with b.md on even turns and a.md on odd ones.
  for (int write = 0; write < 20; ++write) burst.push_back({write * 7ms, {write % 2 ? "a.md" : "b.md"}});
  Script script(burst);
  EXPECT_EQ(run(script), (std::vector<Reported>{{19 * 7ms + quiet, {"a.md", "b.md"}}}));
}

TEST(Settle, APauseAsLongAsTheQuietPeriodEndsABurst) {
  // One millisecond under the quiet period merges both changes into a report at 2 * quiet - 1ms;
  // one millisecond over gives each its own.
  const struct {
    std::chrono::milliseconds pause;
    std::vector<Reported> reported;
  } cases[] = {
      {quiet - 1ms, {{quiet - 1ms + quiet, {"a.md", "b.md"}}}},
      {quiet + 1ms, {{quiet, {"a.md"}}, {quiet + 1ms + quiet, {"b.md"}}}},
      {5 * quiet, {{quiet, {"a.md"}}, {5 * quiet + quiet, {"b.md"}}}},
  };
  for (const auto& each : cases) {
    Script script({{0ms, {"a.md"}}, {each.pause, {"b.md"}}});
    EXPECT_EQ(run(script), each.reported) << each.pause.count() << " ms";
  }
}

TEST(Settle, ADroppedWatchReportsNothingOfItsSettlingBurstAndAFailedReportIsNotRepeated) {
  // The empty step drops the watch 1 ms before the report of a.md would be due.
  Script dropped({{0ms, {"a.md"}}, {quiet - 1ms, {}}});
  EXPECT_TRUE(run(dropped).empty());
  Script failing({{0ms, {"a.md"}}, {2 * quiet, {"b.md"}}});
  // After the failed report, a.md does not come back in the next one: b.md arrives at 2 * quiet
  // and is reported alone at 3 * quiet.
  EXPECT_EQ(run(failing, true), (std::vector<Reported>{{quiet, {"a.md"}}, {3 * quiet, {"b.md"}}}));
}

}  // namespace
