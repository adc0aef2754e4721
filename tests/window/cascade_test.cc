/*
 * Checks where a new window opens relative to a reference window, and how large it is. One
 * function takes a single step down and right and falls back to the corner of the work area when
 * the window would not fit; the other repeats this until the position is free. Both work on plain
 * numbers, so monitors and other windows are simply arguments.
 */
#include "file/new/new.hh"

#include <gtest/gtest.h>

namespace {

using file::new_window::Area;
using file::new_window::cascade;
using file::new_window::cascade_past;
using file::new_window::Placement;
using file::new_window::Position;
using file::new_window::Size;
using window::documents::WindowPlace;

const WindowPlace front{100, 80, 1000, 790, 1000, 760};  // 30 px of title bar
const Area screen{0, 0, 1440, 960};

TEST(Cascade, StepsDownAndRightWithTheReferenceSize) {
  struct Case {
    const char* what;
    WindowPlace reference;
    double offset, scale;
    std::optional<Area> area;
    Placement expected;
  };
  // The offset is multiplied by the scale: 100 + 28 * 2 = 156. In the fourth case 500 + 28 + 1000
  // = 1528 passes the edge at 1440, so the window goes one step in from the corner. Below the
  // panel that corner starts at y 32, which gives 60.
  const Case cases[] = {
      {"one step", front, 28, 1, screen, {1000, 760, 128, 108}},
      {"a preview replacing one", front, 0, 1, screen, {1000, 760, 100, 80}},
      {"twice the step on a doubled screen", {100, 80, 1000, 790, 1000, 760}, 28, 2, Area{0, 0, 2880, 1920}, {1000, 760, 156, 136}},
      {"past the right edge: the corner", {500, 80, 1000, 790, 1000, 760}, 28, 1, screen, {1000, 760, 28, 28}},
      {"past the bottom edge of a work area below a panel",
       {100, 150, 1000, 790, 1000, 760},
       28,
       1,
       Area{0, 32, 1440, 928},
       {1000, 760, 28, 60}},
      {"larger than the work area: the reference's position", {10, 20, 1500, 1000, 1500, 970}, 28, 1, screen, {1500, 970, 10, 20}},
      {"no monitor: the candidate stands", {5000, 5000, 1000, 790, 1000, 760}, 28, 1, std::nullopt, {1000, 760, 5028, 5028}},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(cascade(each.reference, std::nullopt, each.offset, each.scale, each.area), each.expected) << each.what;
  }
}

TEST(Cascade, ARequestedSizeKeepsTheReferenceDecoration) {
  // A requested size is scaled and rounded: 400.4 * 2 = 800.8 becomes 801, and 300.6 * 2 = 601.2
  // becomes 601.
  const Placement placed = cascade(front, Size{400.4, 300.6}, 28, 2, Area{0, 0, 2880, 1920});
  EXPECT_EQ(placed, (Placement{801, 601, 156, 136}));
  // 1380 + 30 of decoration passes the bottom edge; from the corner it fits.
  EXPECT_EQ(cascade(front, Size{600, 880}, 28, 1, screen), (Placement{600, 880, 28, 28}));
  // Sizes are clamped to the unsigned 32-bit range, so a negative width becomes 0 and a huge
  // height becomes the largest value instead of wrapping.
  EXPECT_EQ(cascade(front, Size{-5, 1e12}, 28, 1, std::nullopt).inner_width, 0u);
  EXPECT_EQ(cascade(front, Size{-5, 1e12}, 28, 1, std::nullopt).inner_height, 4294967295u);
}

TEST(Cascade, StepsPastPositionsOtherWindowsTake) {
  struct Case {
    const char* what;
    WindowPlace reference;
    double offset;
    std::vector<Position> taken;
    std::int32_t x, y;
  };
  // In the fourth case the first step would end at 178 + 790 = 968, below the edge at 960, so the
  // corner position 28, 28 is tried. It is taken, and one more step gives 56, 56. With an offset
  // of 0 stepping would never leave a taken position, so the window stays there.
  const Case cases[] = {
      {"nothing in the way", front, 28, {{100, 80}}, 128, 108},
      {"one window already one step on", front, 28, {{100, 80}, {128, 108}}, 156, 136},
      {"two in a row", front, 28, {{128, 108}, {156, 136}}, 184, 164},
      {"past the corner again", {400, 150, 1000, 790, 1000, 760}, 28, {{428, 178}, {28, 28}}, 56, 56},
      {"a preview replacing another keeps its place", front, 0, {{100, 80}}, 100, 80},
      {"larger than the work area: the reference's position", {10, 20, 1500, 1000, 1500, 970}, 28, {{10, 20}}, 10, 20},
  };
  for (const auto& each : cases) {
    const auto placed = cascade_past(each.reference, std::nullopt, each.offset, 1, screen, each.taken);
    EXPECT_EQ(Position(placed.x, placed.y), Position(each.x, each.y)) << each.what;
    EXPECT_EQ(placed.inner_width, each.reference.inner_width) << each.what;
  }
}

}  // namespace
