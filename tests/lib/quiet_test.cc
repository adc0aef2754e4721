/*
 * Checks a delayed call that every restart puts off, driving the default GLib context by hand so
 * timers can fire. The result of restart() tells whether a run was already pending.
 */
#include "lib/quiet.hh"

#include <gtest/gtest.h>

namespace {

void spin_until_idle() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

TEST(Quiet, ManyCallsRunTheWorkOnceWhenTheyStop) {
  int runs = 0;
  lib::Quiet quiet(50, [&] { ++runs; });
  EXPECT_FALSE(quiet.restart());
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(quiet.restart());
    g_main_context_iteration(nullptr, FALSE);
  }
  EXPECT_EQ(runs, 0);
  while (quiet.is_pending()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(runs, 1);
  // Drains whatever is still due, so a second run would show in the count.
  spin_until_idle();
  EXPECT_EQ(runs, 1);
}

TEST(Quiet, AQuietGoneRunsNothing) {
  int runs = 0;
  {
    lib::Quiet quiet(1, [&] { ++runs; });
    quiet.restart();
  }
  // A later timer has fired, so the first one's time has come and gone.
  bool later = false;
  lib::Quiet sentinel(5, [&] { later = true; });
  sentinel.restart();
  while (!later) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(runs, 0);
}

}  // namespace
