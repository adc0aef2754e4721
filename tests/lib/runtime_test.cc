#include "lib/runtime.hh"

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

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

// A pool starts a thread only when a task finds none waiting: an idle program holds no stacks or
// allocator arenas, and tasks one after another share one thread. Busy tasks still each get one,
// up to the pool's size, and a task beyond that runs once one is free.
TEST(Runtime, APoolStartsThreadsOnlyAsTasksNeedThem) {
  lib::ThreadPool pool(3);
  EXPECT_EQ(pool.started(), 0u);
  for (int i = 0; i < 5; ++i) {
    std::promise<void> done;
    pool.post([&] { done.set_value(); });
    done.get_future().get();
    // The task has ended once its thread waits again; only then is that thread free to share.
    while (pool.waiting() != pool.started()) std::this_thread::yield();
  }
  EXPECT_EQ(pool.started(), 1u);

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::future<void>> finished;
  for (int i = 0; i < 4; ++i) {
    auto ran = std::make_shared<std::promise<void>>();
    finished.push_back(ran->get_future());
    pool.post([released, ran] {
      released.wait();
      ran->set_value();
    });
  }
  EXPECT_EQ(pool.started(), 3u);
  release.set_value();
  for (auto& each : finished) each.get();
  EXPECT_EQ(pool.started(), 3u);
}

TEST(Runtime, WorkThatThrowsOnTheMainLoopLeavesTheLoopRunning) {
  bool ran = false;
  lib::post_to_main_loop([] { throw std::runtime_error("a callback failed"); });
  lib::post_to_main_loop([&] { ran = true; });
  for (int i = 0; i < 100 && !ran; ++i) g_main_context_iteration(nullptr, TRUE);
  EXPECT_TRUE(ran);
}

}  // namespace
