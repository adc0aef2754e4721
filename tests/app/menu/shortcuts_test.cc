/*
 * Checks how shortcut strings and catalogue labels are turned into what GTK needs, and how a map
 * of shortcuts is applied to the menus. The first two tests call the parsing and label functions
 * directly. The others build real menus, apply a map with set_shortcuts and read the accelerators
 * back from the nodes in labels->items. Two rules run through them: items the map does not name
 * keep their keys, and one bad string leaves the whole menu as it was.
 */
#include <gtest/gtest.h>

#include "app/menu/accelerator.hh"
#include "app/menu/labels.hh"
#include "words/current.hh"

namespace {

using app::menu::Accel;
using app::menu::labels::Shortcuts;

const auto ctrl = GDK_CONTROL_MASK;
const auto alt = GDK_MOD1_MASK;
const auto shift = GDK_SHIFT_MASK;

TEST(MenuAccelerator, ReadsTheShellsForm) {
  const std::vector<std::pair<std::string, Accel>> valid{
      {"CmdOrCtrl+S", {GDK_KEY_s, ctrl}},
      {"Alt+CmdOrCtrl+ArrowUp", {GDK_KEY_Up, GdkModifierType(ctrl | alt)}},
      {"CmdOrCtrl+Shift+Equal", {GDK_KEY_equal, GdkModifierType(ctrl | shift)}},
      {"Alt+CmdOrCtrl+0", {GDK_KEY_0, GdkModifierType(ctrl | alt)}},
      {"CmdOrCtrl+Quote", {GDK_KEY_apostrophe, ctrl}},
      {"CmdOrCtrl+Backquote", {GDK_KEY_grave, ctrl}},
      {"Ctrl+Enter", {GDK_KEY_Return, ctrl}},
      {"F11", {GDK_KEY_F11, GdkModifierType(0)}},
      {"Shift+F35", {GDK_KEY_F35, shift}},
      {"F01", {GDK_KEY_F1, GdkModifierType(0)}},
      // Function keys the page's table takes but GDK has none for: nothing bound natively.
      {"F36", {0, GdkModifierType(0)}},
      {"CmdOrCtrl+F99", {0, ctrl}},
      {"F0", {0, GdkModifierType(0)}},
  };
  // An accepted string may still have key 0. "CmdOrCtrl+F99" gives {0, ctrl}: the modifiers are
  // kept though there is no key to bind.
  for (const auto& [text, accel] : valid) {
    const auto parsed = app::menu::parse_accelerator(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(parsed.value(), accel) << text;
  }
  // A key must come last and stand alone, a modifier may not be repeated, and a function key has
  // at most two digits, so F99 is read but F100 is refused.
  for (const char* text : {"", "CmdOrCtrl+", "CmdOrCtrl+Shift", "Ctrl+Ctrl+S", "CmdOrCtrl+Foo", "F100", "F1x", "F+1", "Hyper+S", "Mod+S",
                           "CmdOrCtrl+SS", "S+CmdOrCtrl", "CmdOrCtrl++"}) {
    const auto parsed = app::menu::parse_accelerator(text);
    ASSERT_FALSE(parsed.ok()) << text;
    // The message quotes the whole string, not just the part that failed.
    EXPECT_EQ(parsed.error().message, "invalid accelerator \"" + std::string(text) + "\"");
  }
}

TEST(MenuAccelerator, TurnsCatalogueLabelsIntoMnemonics) {
  const std::vector<std::pair<std::string, std::string>> table{
      {"&File", "_File"},       {"Ö&ffnen…", "Ö_ffnen…"},        {"&Über {app}", "_Über {app}"},
      {"ファイル", "ファイル"}, {"Tom && Jerry", "Tom & Jerry"}, {"my_notes", "my__notes"},
      {"&_x", "___x"},          {"trailing&", "trailing&"},
  };
  // A single & becomes the underscore GTK reads as a mnemonic mark, && becomes a plain &, and a
  // real underscore is doubled. So "&_x" gives one underscore for the mark and two for the
  // character: "___x". An & at the very end has no letter to mark and stays.
  for (const auto& [label, mnemonic] : table) EXPECT_EQ(app::menu::mnemonic_label(label), mnemonic) << label;
  // After literal_label the ampersand comes out as a character instead of a mark, while the
  // underscore is still doubled.
  EXPECT_EQ(app::menu::mnemonic_label(app::menu::literal_label("A & B_c")), "A & B__c");
}

class MenuShortcuts : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(words::set_language("en").ok());
    auto made = app::menu::make_menus({});
    ASSERT_TRUE(made.ok());
    menus = made.value();
  }

  std::optional<Accel> accel(const std::string& id) const {
    for (const auto& [key, node] : menus.labels->items) {
      if (node->id == id) return node->accel;
    }
    // An empty result is also the right answer for an item without a shortcut, so a mistyped id
    // has to fail here or it could pass as "removed".
    ADD_FAILURE() << "no item " << id;
    return std::nullopt;
  }

  // Taken before and after a call, two of these lists compare item by item, which shows a change
  // to any listed item and not just to those a test names.
  std::vector<std::optional<Accel>> every_accel() const {
    std::vector<std::optional<Accel>> all;
    for (const auto& [key, node] : menus.labels->items) all.push_back(node->accel);
    return all;
  }

  app::menu::Menus menus;
};

TEST_F(MenuShortcuts, ChangeOnlyTheNamedItems) {
  struct Case {
    const char* name;
    Shortcuts shortcuts;
    // Lists neighbours as well as the changed item: removing the key of "find" must leave Ctrl+G
    // on "findNext".
    std::vector<std::pair<std::string, std::optional<Accel>>> after;
  };
  const std::vector<Case> cases{
      {"one item",
       {{"save", "CmdOrCtrl+Alt+S"}},
       {{"save", Accel{GDK_KEY_s, GdkModifierType(ctrl | alt)}}, {"new", Accel{GDK_KEY_n, ctrl}}}},
      {"null removes", {{"find", std::nullopt}}, {{"find", std::nullopt}, {"findNext", Accel{GDK_KEY_g, ctrl}}}},
      {"an item without one gets one",
       {{"centered", "CmdOrCtrl+Shift+C"}},
       {{"centered", Accel{GDK_KEY_c, GdkModifierType(ctrl | shift)}}}},
      {"web key names", {{"note", "Alt+CmdOrCtrl+Semicolon"}}, {{"note", Accel{GDK_KEY_semicolon, GdkModifierType(ctrl | alt)}}}},
      {"a function key GDK lacks leaves the rest of the map",
       {{"save", "F36"}, {"new", "F2"}},
       {{"save", Accel{0, GdkModifierType(0)}}, {"new", Accel{GDK_KEY_F2, GdkModifierType(0)}}}},
  };
  for (const auto& each : cases) {
    // Each case starts from the default shortcuts, not from those the last case set.
    SetUp();
    ASSERT_TRUE(app::menu::labels::set_shortcuts(*menus.model, *menus.labels, each.shortcuts).ok()) << each.name;
    for (const auto& [id, wanted] : each.after) EXPECT_EQ(accel(id), wanted) << each.name << " " << id;
  }
}

TEST_F(MenuShortcuts, LeaveSubmenusPredefinedItemsAndUnknownIdsAlone) {
  const auto before = every_accel();
  // The call succeeds although "nothing" carries a string that cannot be parsed: a string under an
  // unknown id is no failure.
  ASSERT_TRUE(app::menu::labels::set_shortcuts(
                  *menus.model, *menus.labels,
                  {{"findMenu", "CmdOrCtrl+K"}, {"zoom", std::nullopt}, {"copy", "CmdOrCtrl+K"}, {"nothing", "not an accelerator"}})
                  .ok());
  EXPECT_EQ(every_accel(), before);
  EXPECT_FALSE(menus.view_items->zoom->accel);
}

TEST_F(MenuShortcuts, ChangeNothingWhenAnyStringFailsToParse) {
  const auto before = every_accel();
  // "new" comes before "save" in the bar: it would have been changed before the failure.
  const auto result = app::menu::labels::set_shortcuts(*menus.model, *menus.labels,
                                                       {{"new", "CmdOrCtrl+M"}, {"save", "CmdOrCtrl+Nope"}, {"quit", std::nullopt}});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "invalid accelerator \"CmdOrCtrl+Nope\"");
  // Neither the valid change to "new" nor the removal for "quit" may have been applied.
  EXPECT_EQ(every_accel(), before);
}

}  // namespace
