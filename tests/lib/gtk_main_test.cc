#include "gtk_main.hh"

#include <thread>

#include <gtest/gtest.h>

namespace {

// Never dereferenced: the work below only checks it arrives.
GtkWindow* const some_window = reinterpret_cast<GtkWindow*>(0x1);

TEST(OnMain, RunsAtOnceOnTheMainThread) {
  auto result = lib::gtk_main::on_main<int>([] { return some_window; }, [](GtkWindow* window) { return window == some_window ? 7 : 0; });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 7);
}

TEST(OnMain, FailsWithoutHangingWhenTheWindowIsGone) {
  auto inline_result = lib::gtk_main::on_main<int>([] { return nullptr; }, [](GtkWindow*) { return 1; });
  ASSERT_FALSE(inline_result.ok());
  EXPECT_EQ(inline_result.error().message, "failed to receive message");

  std::optional<error::Result<int>> result;
  std::thread worker([&] { result.emplace(lib::gtk_main::on_main<int>([] { return nullptr; }, [](GtkWindow*) { return 1; })); });
  while (!result) g_main_context_iteration(nullptr, FALSE);
  worker.join();
  ASSERT_FALSE(result->ok());
  EXPECT_EQ(result->error().message, "failed to receive message");
}

TEST(OnMain, BringsTheResultBackFromAnotherThread) {
  std::optional<error::Result<int>> result;
  std::thread worker([&] { result.emplace(lib::gtk_main::on_main<int>([] { return some_window; }, [](GtkWindow*) { return 42; })); });
  while (!result) g_main_context_iteration(nullptr, FALSE);
  worker.join();
  ASSERT_TRUE(result->ok());
  EXPECT_EQ(result->value(), 42);
}

}  // namespace
