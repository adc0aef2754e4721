/*
 * Checks the bookkeeping that keeps a window's right edge in place while its width changes.
 * Geometry changes on an anchored surface add up to a shift, which the next attach takes and so
 * uses up. When anchoring ends, the same shift tells where a pointer that has not moved now lies
 * within the window. No Wayland connection is needed, since ids and sizes are passed in as
 * numbers.
 */
#include "window/wayland/anchor_state.hh"

#include <gtest/gtest.h>

namespace {

using window::wayland::AnchorState;
using window::wayland::Motion;

constexpr std::uint32_t xdg = 30, surface = 20, other = 21;

// The xdg surface must be tied to its surface first, because geometry arrives under the xdg id
// while attach and anchoring use the surface id. The first width is only the starting point for
// later changes.
AnchorState with_window(std::int32_t width) {
  AnchorState state;
  state.surface_made(xdg, surface);
  state.geometry(xdg, width);
  return state;
}

TEST(Anchoring, ShiftsTheNextAttachByTheWidthLost) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> widths;  // geometry changes while anchored, before one attach
    std::int32_t shift;
  };
  // Each change adds the old width less the new one: 1000 to 990, 970 and 940 gives 10 + 20 + 30 =
  // 60. Growing to 1100 gives -100, and 900 and back gives 100 - 100 = 0.
  const Case cases[] = {
      {"60 narrower", {940}, 60},
      {"wider moves left", {1100}, -100},
      {"several changes add up", {990, 970, 940}, 60},
      {"back to the same width", {900, 1000}, 0},
  };
  for (const auto& each : cases) {
    AnchorState state = with_window(1000);
    state.on(surface);
    for (const auto width : each.widths) state.geometry(xdg, width);
    EXPECT_EQ(state.attach(surface), each.shift) << each.what;
    EXPECT_EQ(state.attach(surface), 0) << each.what << ": applied once";
  }
}

TEST(Anchoring, ShiftsNothingWhereItMustNot) {
  {
    AnchorState state;
    state.surface_made(xdg, surface);
    state.on(surface);
    state.geometry(xdg, 940);
    EXPECT_EQ(state.attach(surface), 0) << "the first geometry has nothing to compare with";
  }
  {
    AnchorState state = with_window(1000);
    state.geometry(xdg, 940);
    EXPECT_EQ(state.attach(surface), 0) << "not anchored";
  }
  {
    AnchorState state = with_window(1000);
    state.on(surface);
    state.geometry(xdg, 940);
    EXPECT_EQ(state.attach(other), 0) << "another surface";
    // Neither this refusal nor the attach of another surface uses up the shift, so the third
    // attach still gets all 60.
    EXPECT_EQ(state.attach(surface, false), 0) << "a surface version that refuses offsets";
    EXPECT_EQ(state.attach(surface), 60) << "still pending for the anchored one";
  }
  {
    AnchorState state = with_window(1000);
    // Filling the table with as many new surfaces as it holds pushes out the first one, so its
    // geometry can no longer be matched to a surface.
    for (std::uint32_t i = 0; i < AnchorState::capacity; ++i) state.surface_made(100 + i, 200 + i);
    state.on(surface);
    state.geometry(xdg, 940);
    EXPECT_EQ(state.attach(surface), 0) << "more than 64 xdg surfaces ago";
  }
  {
    AnchorState state = with_window(1000);
    state.on(surface);
    state.off(other, true);
    EXPECT_EQ(state.anchored(), surface) << "switching off another surface changes nothing";
    state.off(surface, true);
    state.geometry(xdg, 940);
    EXPECT_EQ(state.attach(surface), 0) << "switched off";
  }
}

TEST(Anchoring, TellsWhereAStillPointerNowIsOnce) {
  AnchorState state = with_window(1000);
  // Coordinates are Wayland fixed-point numbers with 256 steps to the pixel, so this is x 100 and
  // y 50.
  state.pointer_enter(surface, 100 * 256, 50 * 256);
  state.pointer_motion(77, 120 * 256, 50 * 256);
  state.on(surface);
  state.geometry(xdg, 940);
  EXPECT_EQ(state.attach(surface), 60);
  EXPECT_EQ(state.moved(), 60);
  // The window's left edge moved right by 60, so a still pointer at 120 is now at 120 - 60 = 60.
  // The time 77 is that of the last motion, and y does not change. Switching off also clears the
  // sum, as the next check shows.
  EXPECT_EQ(state.off(surface, true), (Motion{77, 60 * 256, 50 * 256}));
  EXPECT_EQ(state.moved(), 0);

  struct Case {
    const char* what;
    bool moves, leaves, watched;
  };
  // A motion or a leave after the attach makes the remembered position outdated, and without a
  // watched pointer there is nobody to tell. Nothing may be sent in these cases, even though the
  // window did shift.
  const Case quiet[] = {
      {"a real motion during the change", true, false, true},
      {"the pointer left", false, true, true},
      {"no pointer watched", false, false, false},
  };
  for (const auto& each : quiet) {
    AnchorState again = with_window(1000);
    again.pointer_enter(surface, 256, 256);
    again.on(surface);
    again.geometry(xdg, 940);
    (void)again.attach(surface);
    if (each.moves) again.pointer_motion(80, 512, 256);
    if (each.leaves) again.pointer_leave();
    EXPECT_EQ(again.off(surface, each.watched), std::nullopt) << each.what;
  }
}

}  // namespace
