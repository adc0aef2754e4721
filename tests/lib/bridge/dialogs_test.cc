#include "lib/bridge/dialogs.hh"

#include <gtest/gtest.h>

namespace {

using lib::bridge::Json;

TEST(Dialogs, MatchExtensionsInAnyLetterCase) {
  EXPECT_EQ(lib::bridge::any_case_pattern("md"), "*.[mM][dD]");
  EXPECT_EQ(lib::bridge::any_case_pattern("mp4"), "*.[mM][pP]4");
  EXPECT_EQ(lib::bridge::any_case_pattern(""), "*.");
}

TEST(Dialogs, ShowTheGivenButtonsInTheirOrder) {
  using Buttons = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(lib::bridge::message_buttons(Json{{"cancel", "Cancel"}, {"no", "Don’t Save"}, {"yes", "Save"}}),
            (Buttons{{"yes", "Save"}, {"no", "Don’t Save"}, {"cancel", "Cancel"}}));
  EXPECT_EQ(lib::bridge::message_buttons(Json{{"ok", "Close Anyway"}, {"cancel", "Cancel"}}),
            (Buttons{{"ok", "Close Anyway"}, {"cancel", "Cancel"}}));
  EXPECT_EQ(lib::bridge::message_buttons(nullptr), (Buttons{{"ok", "OK"}}));
  EXPECT_EQ(lib::bridge::message_buttons(Json{{"ok", 3}}), (Buttons{{"ok", "OK"}}));
}

}  // namespace
