#include "lib/gtk_main.hh"

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Never dereferenced: the work below only checks it arrives.
GtkWindow* const some_window = reinterpret_cast<GtkWindow*>(0x1);

// Runs `on_main` on a worker while this thread runs the main loop; the result comes back through
// a future, so nothing is read while the worker writes it.
error::Result<int> from_worker(lib::gtk_main::Lookup lookup, std::function<int(GtkWindow*)> work) {
  std::packaged_task<error::Result<int>()> task([&] { return lib::gtk_main::on_main<int>(lookup, work); });
  auto result = task.get_future();
  std::thread worker(std::move(task));
  while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) g_main_context_iteration(nullptr, FALSE);
  worker.join();
  return result.get();
}

TEST(OnMain, RunsAtOnceOnTheMainThread) {
  auto result = lib::gtk_main::on_main<int>([] { return some_window; }, [](GtkWindow* window) { return window == some_window ? 7 : 0; });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 7);
}

TEST(OnMain, FailsWithoutHangingWhenTheWindowIsGone) {
  auto inline_result = lib::gtk_main::on_main<int>([] { return nullptr; }, [](GtkWindow*) { return 1; });
  ASSERT_FALSE(inline_result.ok());
  EXPECT_EQ(inline_result.error().message, "failed to receive message");

  const auto result = from_worker([] { return nullptr; }, [](GtkWindow*) { return 1; });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "failed to receive message");
}

TEST(OnMain, BringsTheResultBackFromAnotherThread) {
  const auto result = from_worker([] { return some_window; }, [](GtkWindow*) { return 42; });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 42);
}

// Work that throws on the main thread still answers its caller, with a failure. In a child: a
// caller that is never answered stays blocked.
TEST(OnMain, AnswersWithAFailureWhenTheWorkThrows) {
  EXPECT_EXIT(
      {
        std::packaged_task<error::Result<int>()> task([] {
          return lib::gtk_main::on_main<int>([] { return some_window; }, [](GtkWindow*) -> int { throw std::runtime_error("no"); });
        });
        auto result = task.get_future();
        std::thread(std::move(task)).detach();
        while (!g_main_context_pending(nullptr)) std::this_thread::yield();
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
        const bool answered = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        std::_Exit(answered && !result.get().ok() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// After the loop closes, nobody waits forever: work already posted is dropped with a failure,
// and work posted later is refused at once. Run in a child, since closing is for good.
TEST(OnMain, ReleasesEveryCallerOnceTheLoopIsClosed) {
  EXPECT_EXIT(
      {
        std::packaged_task<error::Result<int>()> waiting(
            [] { return lib::gtk_main::on_main<int>([] { return some_window; }, [](GtkWindow*) { return 1; }); });
        auto first = waiting.get_future();
        std::thread worker(std::move(waiting));
        // The worker's work is posted once the main context has a source to dispatch.
        while (!g_main_context_pending(nullptr)) std::this_thread::yield();
        lib::close_main_loop();
        worker.join();
        const auto dropped = first.get();
        std::packaged_task<error::Result<int>()> late(
            [] { return lib::gtk_main::on_main<int>([] { return some_window; }, [](GtkWindow*) { return 1; }); });
        auto second = late.get_future();
        std::thread(std::move(late)).join();
        const auto refused = second.get();
        const bool right = !dropped.ok() && dropped.error().message == lib::gtk_main::not_received && !refused.ok() &&
                           refused.error().message == lib::gtk_main::not_sent;
        std::exit(right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
