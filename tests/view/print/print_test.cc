/*
 * Checks how a print job is read from JSON and how its page becomes a GTK page setup. The helper
 * builds a job around a given paper and margins object, so a refusal can spoil one part and leave
 * the rest valid. The last test skips the JSON and goes straight from a page to GTK, reading the
 * result back in points.
 */
#include "view/print/print.hh"

#include <gtest/gtest.h>

namespace {

using lib::bridge::Json;

Json job(Json paper, Json margins) {
  return Json{{"html", "<p>a</p>"}, {"title", "a"}, {"paper", std::move(paper)}, {"margins", std::move(margins)}};
}

const Json a4 = Json{{"width", 595}, {"height", 842}};
const Json margins = Json{{"top", 48}, {"right", 64}, {"bottom", 40}, {"left", 60}};

TEST(PrintJob, TakesPaperAndMarginsInPoints) {
  const auto read = view::print::job_of(job(a4, margins));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read.value().html, "<p>a</p>");
  EXPECT_EQ(read.value().page.width, 595);
  EXPECT_EQ(read.value().page.left, 60);
  EXPECT_EQ(read.value().page.bottom, 40);
}

TEST(PrintJob, RefusesPagesThatCannotBePrinted) {
  // These must be refused for wrong types, missing or negative values, a size out of range, or
  // margins that use up the paper. In the last two, 300 + 300 = 600 exceeds the width of 595, and
  // 500 + 400 = 900 exceeds the height of 842.
  const Json cases[] = {
      Json(5),
      Json{{"html", 5}},
      job(Json{{"width", 0}, {"height", 842}}, margins),
      job(Json{{"width", 595}, {"height", -842}}, margins),
      job(Json{{"width", 1e9}, {"height", 842}}, margins),
      job(Json{{"width", "595"}, {"height", 842}}, margins),
      job(a4, Json{{"top", 48}, {"right", 64}, {"bottom", 40}}),
      job(a4, Json{{"top", -1}, {"right", 64}, {"bottom", 40}, {"left", 60}}),
      job(a4, Json{{"top", 48}, {"right", 300}, {"bottom", 40}, {"left", 300}}),
      job(a4, Json{{"top", 500}, {"right", 64}, {"bottom", 400}, {"left", 60}}),
  };
  for (const auto& each : cases) EXPECT_FALSE(view::print::job_of(each)) << each.dump();
}

TEST(PrintJob, TurnsALandscapePaperAndKeepsItsMargins) {
  const struct {
    double width, height;
    GtkPageOrientation orientation;
  } cases[] = {{595, 842, GTK_PAGE_ORIENTATION_PORTRAIT}, {842, 595, GTK_PAGE_ORIENTATION_LANDSCAPE}};
  for (const auto& each : cases) {
    // The margins follow the size as top, right, bottom and left. They must not rotate with the
    // sheet: 842 by 595 becomes landscape and still has 10 on top.
    const auto setup = view::print::page_setup_of({each.width, each.height, 10, 20, 30, 40});
    EXPECT_EQ(gtk_page_setup_get_orientation(setup.get()), each.orientation);
    EXPECT_NEAR(gtk_page_setup_get_paper_width(setup.get(), GTK_UNIT_POINTS), each.width, 0.01);
    EXPECT_NEAR(gtk_page_setup_get_paper_height(setup.get(), GTK_UNIT_POINTS), each.height, 0.01);
    EXPECT_NEAR(gtk_page_setup_get_top_margin(setup.get(), GTK_UNIT_POINTS), 10, 0.01);
    EXPECT_NEAR(gtk_page_setup_get_right_margin(setup.get(), GTK_UNIT_POINTS), 20, 0.01);
    EXPECT_NEAR(gtk_page_setup_get_left_margin(setup.get(), GTK_UNIT_POINTS), 40, 0.01);
  }
}

}  // namespace
