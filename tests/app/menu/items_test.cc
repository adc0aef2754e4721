/*
 * Checks that optional menu items can be hidden and shown again without losing their place. Each
 * test builds menus with an empty command callback, switches items by id through set_view_item and
 * compares the ids in the submenu with an expected list. The lists include separators, so a
 * misplaced item fails even when all the right ids are there.
 */
#include "app/menu/items.hh"

#include <gtest/gtest.h>

#include "words/current.hh"

namespace {

using Ids = std::vector<std::string>;

class MenuItems : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(words::set_language("en").ok());
    auto made = app::menu::make_menus({});
    ASSERT_TRUE(made.ok());
    menus = made.value();
  }

  void set(const std::string& id, bool shown) {
    // The call has to answer ok for unknown ids and repeated settings as well, because those cases
    // pass through here too.
    ASSERT_TRUE(app::menu::items::set_view_item(*menus.model, *menus.view_items, menus.save_copy.get(), id, shown).ok());
  }

  static Ids ids(const app::menu::NodePtr& submenu) {
    Ids all;
    for (const auto& child : submenu->children) all.push_back(child->kind == app::menu::Kind::separator ? "-" : child->id);
    return all;
  }

  Ids view() const { return ids(menus.view_items->view); }
  Ids file() const { return ids(menus.save_copy->file); }

  app::menu::Menus menus;
};

// The View menu as built; steps that cancel out must lead back to exactly this.
const Ids full_view{"toolbar", "outline", "format", "searchSidebar", "-", "centered", "markdown", "page", "zoom", "-", "note", ""};

TEST_F(MenuItems, ComeBackAtTheirPlace) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> steps;
    Ids view;
  };
  // Zoom has no switch of its own. It goes with "page", which is why it is absent where page stays
  // hidden, and setting "zoom" directly changes nothing.
  const std::vector<Case> cases{
      {"page comes back after centered",
       {{"markdown", false}, {"page", false}, {"page", true}},
       {"toolbar", "outline", "format", "searchSidebar", "-", "centered", "page", "zoom", "-", "note", ""}},
      {"markdown comes back after the separator",
       {{"centered", false}, {"markdown", false}, {"page", false}, {"markdown", true}},
       {"toolbar", "outline", "format", "searchSidebar", "-", "markdown", "-", "note", ""}},
      {"note comes back above Full Screen", {{"note", false}, {"note", true}}, full_view},
      {"format comes back after outline", {{"format", false}, {"format", true}}, full_view},
      {"every item back in any order",
       {{"page", false},
        {"centered", false},
        {"markdown", false},
        {"format", false},
        {"note", false},
        {"note", true},
        {"page", true},
        {"format", true},
        {"markdown", true},
        {"centered", true}},
       full_view},
      {"showing a present item changes nothing", {{"page", true}, {"format", true}}, full_view},
      {"hiding an absent item changes nothing",
       {{"note", false}, {"note", false}},
       {"toolbar", "outline", "format", "searchSidebar", "-", "centered", "markdown", "page", "zoom", "-", ""}},
      {"an unknown id changes nothing", {{"toolbar", false}, {"zoom", false}}, full_view},
  };
  for (const auto& each : cases) {
    // Fresh menus for each case, since the steps of the one before may have left items hidden.
    SetUp();
    for (const auto& [id, shown] : each.steps) set(id, shown);
    EXPECT_EQ(view(), each.view) << each.name;
  }
}

TEST_F(MenuItems, KeepSaveCopyAfterSaveAs) {
  set("saveCopy", false);
  EXPECT_EQ(file(), (Ids{"new", "open", "openRecent", "-", "close", "save", "saveAs", "-", "print", "-", "settings", "quit"}));
  set("saveCopy", true);
  set("saveCopy", true);
  // Shown twice, the item still appears once.
  EXPECT_EQ(file(), (Ids{"new", "open", "openRecent", "-", "close", "save", "saveAs", "saveCopy", "-", "print", "-", "settings", "quit"}));
}

}  // namespace
