/*
 * Checks how a window's frame is shrunk to a note and how the frame from before is kept in a file.
 * The curve, the rounding and the target frame are tested as plain functions. The motion tests run
 * shrink and set on a FakeWindow, whose callbacks record each frame and move a clock of their own,
 * so nothing waits and no real window is needed. The file tests use a temporary folder, where take
 * hands back what keep wrote and deletes it.
 */
#include <glib/gstdio.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "view/note_mode/motion.hh"
#include "view/note_mode/note_mode.hh"

namespace {

using view::note_mode::Frame;
using view::note_mode::Steps;

TEST(NoteEase, FollowsTheEaseCurve) {
  struct Case {
    double t, expected;
  };
  // Reference values of cubic-bezier(0.25, 0.1, 0.25, 1).
  const Case cases[] = {{0, 0}, {0.1, 0.0948}, {0.25, 0.40851}, {0.5, 0.8024}, {0.75, 0.96046}, {1, 1}};
  for (const auto& each : cases) EXPECT_NEAR(view::note_mode::ease(each.t), each.expected, 1e-4) << "t = " << each.t;
  // Compares each sample with the one 0.05 earlier; a curve that turned back would make the window
  // grow again while shrinking.
  for (double t = 0.05; t <= 1; t += 0.05) EXPECT_GE(view::note_mode::ease(t), view::note_mode::ease(t - 0.05)) << "never back at " << t;
}

TEST(NoteEase, FramesRoundHalvesAwayFromZero) {
  const Frame from{0, 0, 0, 0}, to{1, -1, 3, -3};
  // The midpoints are 0.5, -0.5, 1.5 and -1.5. Rounding halves upwards would give 0 and -1 for the
  // negative ones, not -1 and -2.
  EXPECT_EQ(view::note_mode::frame_at(from, to, 0.5), (Frame{1, -1, 2, -2}));
  // Start and target are equal, yet 10.4 still comes out as 10: frames are rounded even when
  // nothing moves.
  EXPECT_EQ(view::note_mode::frame_at(Frame{10.4, 0, 0, 0}, Frame{10.4, 0, 0, 0}, 0.3), (Frame{10, 0, 0, 0}));
}

TEST(NoteFrame, KeepsTheRightEdgeAndTheTop) {
  struct Case {
    Frame base;
    double width, height;
    Frame expected;
  };
  // The first right edge is 100 + 1200 = 1300, so a note 480 wide starts at 820. In the last,
  // 480.4 and 319.6 round to 480 and 320, and 1010 - 480 gives 530.
  const Case cases[] = {
      {{100, 50, 1200, 800}, 480, 320, {820, 50, 480, 320}},
      {{0, 0, 480, 320}, 480, 320, {0, 0, 480, 320}},
      {{10, 20, 1000, 700}, 480.4, 319.6, {530, 20, 480, 320}},
  };
  for (const auto& each : cases) EXPECT_EQ(view::note_mode::note_frame(each.base, each.width, each.height), each.expected);
}

// A window that takes every frame it is given, on a clock that moves one frame per pause.
struct FakeWindow {
  explicit FakeWindow(Frame start) : frame(start) {}
  Frame frame;
  std::vector<Frame> puts;
  std::vector<std::string> calls;
  double now = 0;
  // The number of frames accepted before put fails; -1 never equals that count, so nothing fails
  // by default.
  int fail_at = -1;

  // The callbacks hold a pointer to this window, so it must outlive the steps and stay where it
  // is.
  Steps steps() {
    Steps steps;
    steps.current = [this]() -> error::Result<Frame> { return frame; };
    steps.put = [this](const Frame& next) -> error::Result<error::Done> {
      if (int(puts.size()) == fail_at) return error::Error("the window is gone");
      puts.push_back(next);
      frame = next;
      return error::Done{};
    };
    steps.anchor = [this] { calls.push_back("anchor"); };
    steps.release = [this] { calls.push_back("release"); };
    steps.elapsed = [this] { return now; };
    // The clock moves only here, which makes the number of frames the same on every run.
    steps.pause = [this] { now += 0.016; };
    return steps;
  }
};

TEST(NoteMotion, ShrinksAKnownFrameToTheNoteFrameOverEighteenFrames) {
  FakeWindow window(Frame{100, 50, 1200, 800});
  Steps steps = window.steps();
  // Without a base the current frame serves as one.
  const auto moved = view::note_mode::shrink(steps, std::nullopt, 480, 320);
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved.value().from, (Frame{100, 50, 1200, 800}));
  EXPECT_EQ(moved.value().note, (Frame{820, 50, 480, 320}));
  EXPECT_EQ(window.frame, (Frame{820, 50, 480, 320}));
  // 275 ms in 16 ms steps: t = 0, 0.016, ... 0.272, then the target at 0.288.
  EXPECT_EQ(window.puts.size(), 19u);
  // The first frame is put at t = 0 and equals the start, so 18 pauses make 19 frames.
  EXPECT_EQ(window.puts.front(), (Frame{100, 50, 1200, 800}));
  // Equal widths are allowed, since rounding can give the same width twice near the slow end of
  // the curve.
  for (std::size_t i = 1; i < window.puts.size(); ++i) EXPECT_LE(window.puts[i].width, window.puts[i - 1].width);
  // Anchored around the whole change, so the right edge stays under Wayland.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"anchor", "release"}));
}

TEST(NoteMotion, EndsAtTheRoundedTargetAndGivesTheFrameBefore) {
  FakeWindow window(Frame{820, 50, 480, 320});
  Steps steps = window.steps();
  const auto before = view::note_mode::set(steps, Frame{100.5, 49.5, 1199.4, 800.6});
  ASSERT_TRUE(before.ok());
  EXPECT_EQ(before.value(), (Frame{820, 50, 480, 320}));
  // 100.5 and 49.5 round up to 101 and 50, 1199.4 down to 1199 and 800.6 up to 801.
  EXPECT_EQ(window.frame, (Frame{101, 50, 1199, 801}));
}

TEST(NoteMotion, ResetsFromAGivenBase) {
  FakeWindow window(Frame{700, 300, 480, 320});
  Steps steps = window.steps();
  const auto moved = view::note_mode::shrink(steps, Frame{100, 50, 1200, 800}, 480, 320);
  ASSERT_TRUE(moved.ok());
  // The note is placed from the base, 100 + 1200 - 480 = 820; the current frame would have given
  // 700. The frame handed back as from is still the window's own.
  EXPECT_EQ(moved.value().note, (Frame{820, 50, 480, 320}));
  EXPECT_EQ(moved.value().from, (Frame{700, 300, 480, 320}));
}

TEST(NoteMotion, AFailedFrameStopsTheChangeWithItsError) {
  FakeWindow window(Frame{100, 50, 1200, 800});
  // Frames 0, 1 and 2 are taken and the fourth put fails, which leaves three recorded.
  window.fail_at = 3;
  Steps steps = window.steps();
  const auto moved = view::note_mode::shrink(steps, std::nullopt, 480, 320);
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().message, "the window is gone");
  EXPECT_EQ(window.puts.size(), 3u);
  // Anchoring still ends.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"anchor", "release"}));

  FakeWindow gone(Frame{0, 0, 800, 600});
  Steps without = gone.steps();
  without.current = []() -> error::Result<Frame> { return error::Error("failed to receive message"); };
  const auto none = view::note_mode::set(without, Frame{0, 0, 480, 320});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message, "failed to receive message");
  EXPECT_TRUE(gone.puts.empty());
  // The frame could not be read, so anchoring never began and there is nothing to release.
  EXPECT_TRUE(gone.calls.empty());
}

TEST(NoteFrameJson, ReadsObjectsAndArraysOfFourNumbers) {
  using Json = nlohmann::ordered_json;
  struct Case {
    const char* text;
    std::optional<Frame> expected;
  };
  // Key order and extra keys do not matter, but all four values must be numbers: a missing one, a
  // string or a null gives no frame.
  const Case cases[] = {
      {R"({"x": 1, "y": 2, "width": 3.5, "height": 4})", Frame{1, 2, 3.5, 4}},
      {R"({"height": 4, "width": 3, "y": 2, "x": 1, "other": true})", Frame{1, 2, 3, 4}},
      {"[1, 2, 3, 4]", Frame{1, 2, 3, 4}},
      {R"({"x": 1, "y": 2, "width": 3})", std::nullopt},
      {R"({"x": "1", "y": 2, "width": 3, "height": 4})", std::nullopt},
      {"[1, 2, 3]", std::nullopt},
      {"[1, 2, 3, null]", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& each : cases) EXPECT_EQ(view::note_mode::frame_of(Json::parse(each.text)), each.expected) << each.text;
  // The keys keep this order because ordered_json writes them as inserted; the values are doubles,
  // hence 1.0.
  EXPECT_EQ(view::note_mode::to_json(Frame{1, 2, 3, 4}).dump(), R"({"x":1.0,"y":2.0,"width":3.0,"height":4.0})");
}

class NoteFile : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* made = g_dir_make_tmp("note-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    root = made;
    g_free(made);
    // Neither level is created here, so keep has to make both.
    folder = root + "/config/app";
  }
  // Goes from the file up to the root, because rmdir removes empty folders only. Failures are
  // ignored, since a test may have deleted the file or never made the folders.
  void TearDown() override {
    (void)g_remove((folder + "/" + view::note_mode::normal_file).c_str());
    (void)g_rmdir(folder.c_str());
    (void)g_rmdir((root + "/config").c_str());
    (void)g_rmdir(root.c_str());
  }
  bool exists() const { return g_file_test((folder + "/" + view::note_mode::normal_file).c_str(), G_FILE_TEST_EXISTS); }
  std::string root, folder;
};

TEST_F(NoteFile, KeepsTheFrameInAFolderItMakesAndGivesItBackOnce) {
  view::note_mode::normal::keep(folder, Frame{100, 50, 1200, 800});
  ASSERT_TRUE(exists());
  EXPECT_EQ(view::note_mode::normal::take(folder), (Frame{100, 50, 1200, 800}));
  EXPECT_FALSE(exists());
  // The first take deleted the file, so a kept frame is given back only once.
  EXPECT_EQ(view::note_mode::normal::take(folder), std::nullopt);
}

TEST_F(NoteFile, AnInvalidFileCountsAsAbsentAndIsDeleted) {
  // Writes a valid file first so that the folder exists; the stream below cannot create folders,
  // it only replaces the content.
  view::note_mode::normal::keep(folder, Frame{});
  std::ofstream(folder + "/" + view::note_mode::normal_file) << "{not json";
  EXPECT_EQ(view::note_mode::normal::take(folder), std::nullopt);
  EXPECT_FALSE(exists());
}

TEST_F(NoteFile, ForgettingAMissingFileIsNoFailure) {
  // Nothing was kept, so the folder is missing as well as the file.
  view::note_mode::normal::forget(folder);
  EXPECT_FALSE(exists());
}

}  // namespace
