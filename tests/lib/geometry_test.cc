/*
 * Checks when a window frame counts as on screen, and how doubles turn into 32-bit integers. A
 * frame passes if its numbers are finite, it is at least 480 by 320, and it overlaps a monitor's
 * work area.
 */
#include "lib/geometry.hh"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using lib::Monitor;
using lib::Rect;

TEST(OnScreen, OnlyFiniteLargeEnoughFramesThatMeetAWorkArea) {
  const std::vector<Monitor> one{{Rect{0, 32, 1920, 1048}, 1}};
  // At scale 2 these 2560 by 1440 pixels span 1280 by 720 logical ones, so a frame at x 1280 is
  // already past the edge.
  const std::vector<Monitor> doubled{{Rect{0, 0, 2560, 1440}, 2}};
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double x, y, width, height;
    const std::vector<Monitor>& monitors;
    bool expected;
  };
  // Touching is not overlapping: x 1920 is the area's right edge, and -568 + 600 = 32 is its top.
  const Case cases[] = {
      {"inside", 100, 100, 800, 600, one, true},
      {"partly off the right edge", 1800, 100, 800, 600, one, true},
      {"exactly the smallest size", 0, 32, 480, 320, one, true},
      {"narrower than a note", 100, 100, 479, 600, one, false},
      {"lower than a note", 100, 100, 800, 319.5, one, false},
      {"not a number", nan, 100, 800, 600, one, false},
      {"infinite", 100, 100, inf, 600, one, false},
      {"right of every screen", 1920, 100, 800, 600, one, false},
      {"above the work area", 0, -568, 800, 600, one, false},
      {"no monitors", 100, 100, 800, 600, {}, false},
      {"logical on a doubled screen", 1000, 600, 800, 600, doubled, true},
      {"past a doubled screen in logical pixels", 1280, 100, 800, 600, doubled, false},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(lib::is_on_screen(each.x, each.y, each.width, each.height, each.monitors), each.expected) << each.what;
  }
}

TEST(OnScreen, NumbersBecomeThirtyTwoBitIntegers) {
  EXPECT_EQ(lib::to_int32(-2.9), -2);
  EXPECT_EQ(lib::to_int32(2.9), 2);
  EXPECT_EQ(lib::to_int32(std::nan("")), 0);
  EXPECT_EQ(lib::to_int32(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(lib::to_int32(-1e12), std::numeric_limits<int>::min());
  // The unsigned conversion rounds where to_int32 drops the fraction, and clamps negatives to 0.
  EXPECT_EQ(lib::to_uint32(2.5), 3u);
  EXPECT_EQ(lib::to_uint32(-4), 0u);
  EXPECT_EQ(lib::to_uint32(1e12), std::numeric_limits<unsigned>::max());
}

}  // namespace
