/*
 * Checks the window size items of a menu and the rule for when a loading failure is worth telling.
 * Items are compared field by field in list order, and no sizes give no items. The failure rule
 * keeps its memory in a Told value that the caller passes to successive calls.
 */
#include "shot/shot.hh"

#include <gtest/gtest.h>

namespace {

using shot::fill::SizeItem;

TEST(ShotMenu, ListsWindowSizesAfterTheFirstSeparated) {
  const auto items = shot::fill::size_items({{1280, 800}, {1024, 768}, {1280.5, 799.5}, {1281.5, 800.25}});
  ASSERT_EQ(items.size(), 4u);
  const struct {
    const char* id;
    const char* label;
    bool separated;
  } expected[] = {
      {"windowSize:1280:800", "1280 \xC3\x97 800", false},
      {"windowSize:1024:768", "1024 \xC3\x97 768", true},
      // The id keeps a fraction; the label rounds a half to the even number.
      {"windowSize:1280.5:799.5", "1280 \xC3\x97 800", true},
      {"windowSize:1281.5:800.25", "1282 \xC3\x97 800", true},
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].id, expected[i].id);
    EXPECT_EQ(items[i].label, expected[i].label);
    EXPECT_EQ(items[i].separated, expected[i].separated) << items[i].id;
  }
  EXPECT_TRUE(shot::fill::size_items({}).empty());
}

TEST(ShotMenu, TellsALoadingFailureOnceUntilItChanges) {
  shot::fill::Told told;
  const std::optional<std::string> broken = "index.json5: bad", other = "index.json5: worse", fixed;
  // A repeat is silent and so is the return to no failure, but that return clears the memory: the
  // same text at index 3 is news again.
  const std::optional<std::string> sequence[] = {broken, broken, fixed, broken, other, other};
  const bool expected[] = {true, false, false, true, true, false};
  for (std::size_t i = 0; i < std::size(sequence); ++i) EXPECT_EQ(shot::fill::is_news(told, sequence[i]), expected[i]) << i;
}

}  // namespace
