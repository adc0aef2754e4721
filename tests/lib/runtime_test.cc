#include "lib/runtime.hh"

#include <future>
#include <stdexcept>

#include <glib.h>
#include <gtest/gtest.h>

#include "lib/main_loop.hh"

namespace {

// An exception escaping a worker or a main-loop callback would end the program; each is logged and
// the next task runs.
TEST(Runtime, ATaskThatThrowsLeavesTheWorkerRunning) {
  lib::ThreadPool pool(1);
  std::promise<int> next;
  pool.post([] { throw std::runtime_error("a task failed"); });
  pool.post([] { throw 7; });
  pool.post([&] { next.set_value(42); });
  EXPECT_EQ(next.get_future().get(), 42);
}

TEST(Runtime, WorkThatThrowsOnTheMainLoopLeavesTheLoopRunning) {
  bool ran = false;
  lib::post_to_main_loop([] { throw std::runtime_error("a callback failed"); });
  lib::post_to_main_loop([&] { ran = true; });
  for (int i = 0; i < 100 && !ran; ++i) g_main_context_iteration(nullptr, TRUE);
  EXPECT_TRUE(ran);
}

}  // namespace
