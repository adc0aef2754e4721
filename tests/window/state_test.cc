/*
 * Checks the sizes and positions a window starts with, and the text in which they are kept between
 * runs. A kept size must fit the work area of its monitor, and a first run gets a size clamped and
 * centred there. The reading functions accept what the writing functions produce and give no value
 * for anything malformed.
 */
#include "window/state/state.hh"

#include <gtest/gtest.h>

namespace {

using lib::Monitor;
using lib::Rect;
using window::state::Kept;
using window::state::Placement;
using window::state::Size;

TEST(WindowSize, FitsWhenItLeavesTheTitleBarRoom) {
  const Monitor screen{Rect{0, 40, 1920, 1040}, 1};
  const Monitor doubled{Rect{0, 0, 2560, 1400}, 2};
  struct Case {
    const char* what;
    Size kept;
    // The last case binds a temporary to this reference. Initialising the struct with braces keeps
    // that temporary alive as long as the array; a constructor would not.
    const Monitor& monitor;
    int title_bar;
    bool expected;
  };
  // The width may equal the area, but the height must stay below the area less the scaled title
  // bar: 1040 - 37 = 1003 refuses 1003 and takes 1002, and 1400 - 37 * 2 = 1326 takes 1325. In the
  // last case 20 - 37 is negative and must not wrap to a large number.
  const Case cases[] = {
      {"smaller", {1200, 800}, screen, 37, true},
      {"as wide as the area", {1920, 800}, screen, 37, true},
      {"wider", {1921, 800}, screen, 37, false},
      {"just below the title bar's room", {1200, 1002}, screen, 37, true},
      {"exactly the area less the title bar", {1200, 1003}, screen, 37, false},
      {"title bar counted at the scale", {1200, 1325}, doubled, 37, true},
      {"title bar counted at the scale, too high", {1200, 1326}, doubled, 37, false},
      {"title bar higher than the area", {10, 0}, Monitor{Rect{0, 0, 100, 20}, 1}, 37, false},
  };
  for (const auto& each : cases) EXPECT_EQ(window::state::fits(each.kept, each.monitor, each.title_bar), each.expected) << each.what;
}

TEST(WindowSize, FirstRunIsClampedToTheWorkAreaAndCentred) {
  struct Case {
    const char* what;
    Monitor monitor;
    Size decoration;
    Placement expected;
  };
  // In the third case the decoration counts towards the height: 1080 - 37 = 1043 inside, and (2160
  // - 1080) / 2 = 540 above. In the fourth, (1731 - 1728) / 2 rounds down to 1, plus the area's 10
  // gives 11.
  const Case cases[] = {
      {"doubled", {Rect{0, 0, 2560, 1400}, 2}, {0, 0}, {{2560, 1400}, 0, 0}},
      {"below a panel", {Rect{0, 40, 1920, 1040}, 1}, {0, 0}, {{1728, 1040}, 96, 40}},
      {"room to spare, with decoration", {Rect{0, 0, 3840, 2160}, 1}, {0, 37}, {{1728, 1043}, 1056, 540}},
      {"odd room rounds down", {Rect{10, 0, 1731, 1081}, 1}, {0, 0}, {{1728, 1080}, 11, 0}},
  };
  for (const auto& each : cases) EXPECT_EQ(window::state::first_run(each.monitor, each.decoration), each.expected) << each.what;
}

TEST(WindowStateFiles, ReadOnlyWhatTheyWrite) {
  EXPECT_EQ(window::state::size_of(window::state::text_of(Size{1200, 800})), (Size{1200, 800}));
  EXPECT_EQ(window::state::size_of(R"({"width": -1, "height": 800})"), std::nullopt);
  EXPECT_EQ(window::state::size_of(R"({"width": 1.5, "height": 800})"), std::nullopt);
  EXPECT_EQ(window::state::size_of(R"({"width": 1200})"), std::nullopt);
  EXPECT_EQ(window::state::size_of("[1200, 800]"), std::nullopt);
  EXPECT_EQ(window::state::size_of("{broken"), std::nullopt);

  // Unlike a size, a position may be negative, as on a monitor to the left of the main one.
  const Kept kept{-30, 40, true, false};
  EXPECT_EQ(window::state::kept_of(window::state::text_of(kept)), kept);
  EXPECT_EQ(window::state::kept_of(R"({"x": 1e20, "y": 0})"), std::nullopt);
  // This is 2 to the power of 32, which would turn into 0 if it were cut to 32 bits, so the range
  // is checked first.
  EXPECT_EQ(window::state::kept_of(R"({"x": 4294967296, "y": 0})"), std::nullopt);
  EXPECT_EQ(window::state::kept_of(R"({"y": 0})"), std::nullopt);
}

}  // namespace
