/*
 * Follows scenario index text from loading to two uses: the menu of scenarios and the page shown
 * as a preview. For the menu, entries turns a config into a tree of groups and scenarios, and
 * scenario_nodes turns such a tree into menu nodes with ids, labels and shortcuts. For the
 * preview, preview_scene merges one scenario with the defaults, page_size computes its view, and
 * preview_script packs the scene for the page's session storage. The tests feed these steps
 * separately, so a failure points at one of them.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/menu/menu.hh"
#include "shot/preview.hh"
#include "shot/scenarios/shots.hh"
#include "shot/shot.hh"

namespace {

namespace fs = std::filesystem;
using shot::fill::Entry;
using shot::scenarios::Json;

// One index file in a folder of its own.
shot::scenarios::Config loaded(const std::string& index) {
  // The process id and the test's name keep tests apart that run at the same time. A test that
  // calls this twice gets the same folder again, which is why it is emptied first.
  const fs::path folder = fs::temp_directory_path() / ("shot-menu-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "index.json5") << index;
  auto config = shot::scenarios::load(folder);
  // The folder goes before the config is used, so the callers work on what load has already read.
  fs::remove_all(folder);
  EXPECT_TRUE(config.ok()) << (config.ok() ? "" : config.error().message);
  return config.ok() ? config.value() : shot::scenarios::Config{};
}

// The fields are filled by position: whether it is a group, the name, the dotted path, the
// children. A scenario uses the same type with false and no children.
Entry group(std::string title, std::string path, std::vector<Entry> entries) { return {true, title, path, std::move(entries)}; }
Entry scenario(std::string name, std::string path) { return {false, name, path, {}}; }

TEST(ShotMenu, GroupsConsecutiveScenariosAndGivesARowOneItem) {
  const auto config = loaded(R"({
    scenarios: [
      { name: "Editor", scenarios: [
        { name: "Tables" }, { name: "Lists" },
        { name: "Pair", row: true, scenarios: [{ name: "a" }, { name: "b" }] },
      ] },
      { document: null },
      { name: "dark--intro" },
      { name: "Editor", scenarios: [{ name: "Deep", scenarios: [{ name: "Notes" }] }] },
    ],
  })");
  // A scenario without a name has no item; an Editor after Intro is a submenu of its own.
  const std::vector<Entry> expected{
      group("Editor", "Editor", {scenario("Tables", "Editor.Tables"), scenario("Lists", "Editor.Lists"), scenario("Pair", "Editor.Pair")}),
      scenario("dark--intro", "dark--intro"),
      group("Editor", "Editor", {group("Deep", "Editor.Deep", {scenario("Notes", "Editor.Deep.Notes")})}),
  };
  // Pair is a group in the index but a scenario here: its row is taken as one item, so a and b do
  // not appear. Deep shows that a path gathers the names of the groups above it.
  EXPECT_EQ(shot::fill::entries(config), expected);
}

TEST(ShotMenu, MakesTheSubmenusWithTakeAllAndNineDigits) {
  std::vector<Entry> many{group("Editor", "Editor", {scenario("Tables", "Editor.Tables"), scenario("Lists", "Editor.Lists")})};
  // With the two scenarios inside Editor this makes eleven, enough to run past the nine digits.
  for (int i = 0; i < 9; ++i) many.push_back(scenario("take-" + std::to_string(i), "take-" + std::to_string(i)));
  const auto nodes = app::menu::scenario_nodes(many);
  ASSERT_EQ(nodes.size(), 10u);
  const auto& editor = nodes[0];
  EXPECT_EQ(editor->kind, app::menu::Kind::submenu);
  EXPECT_EQ(editor->label, "Editor");
  // Two children more than the group has scenarios: the item that takes the whole group, whose id
  // starts with scenarios in the plural, and a separator below it.
  ASSERT_EQ(editor->children.size(), 4u);
  EXPECT_EQ(editor->children[0]->id, "scenarios:Editor");
  EXPECT_EQ(editor->children[1]->kind, app::menu::Kind::separator);
  EXPECT_EQ(editor->children[2]->id, "scenario:Editor.Tables");
  EXPECT_EQ(editor->children[3]->label, "Lists");
  // Gives the shortcut's digit, or 0 for a node without one. The subtraction works because the GDK
  // key values for the digits are consecutive.
  const auto digit = [](const app::menu::NodePtr& node) -> int {
    if (!node->accel) return 0;
    EXPECT_EQ(node->accel->mods, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK));
    return int(node->accel->key) - GDK_KEY_0;
  };
  // Digits run through the submenus in menu order and the submenu itself uses none: Tables 1,
  // Lists 2, take-0 3, and so on to take-6, which is nodes[7], with 9.
  EXPECT_EQ(digit(editor->children[2]), 1);
  EXPECT_EQ(digit(editor->children[3]), 2);
  EXPECT_EQ(nodes[1]->id, "scenario:take-0");
  EXPECT_EQ(nodes[1]->label, "Take 0");
  EXPECT_EQ(digit(nodes[1]), 3);
  EXPECT_EQ(digit(nodes[7]), 9);
  // The tenth scenario item has none.
  EXPECT_EQ(digit(nodes[8]), 0);
  EXPECT_EQ(digit(nodes[9]), 0);
}

TEST(ShotMenu, TitlesNames) {
  // Hyphens become single spaces, a run of them counts as one, and none is left at the ends, so a
  // lone hyphen gives an empty title. The last row needs capitals by character, not by byte: é
  // takes two bytes in UTF-8.
  const std::pair<const char*, const char*> table[] = {
      {"take-all", "Take All"}, {"dark--mode", "Dark Mode"}, {"iPad", "IPad"}, {"-", ""}, {"\xC3\xA9t\xC3\xA9-x", "\xC3\x89t\xC3\xA9 X"},
  };
  for (const auto& [name, title] : table) EXPECT_EQ(shot::fill::title(name), title) << name;
}

TEST(ShotPreview, MergesThePreviewedScenarioInTheChosenLook) {
  const auto config = loaded(R"({
    defaults: { locales: ["en", "de"], platforms: ["linux"], themes: ["light"], windowSize: [1280, 800],
                preview: { scenario: "Editor.Tables", theme: "dark" }, label: { en: "English", de: "Deutsch" } },
    scenarios: [{ name: "Editor", scenarios: [{ name: "Lists" }, { name: "Tables", zoom: 2 }] }],
  })");
  auto scene = shot::scenarios::shots::preview_scene(config, "de");
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  const Json& got = scene.value();
  EXPECT_EQ(got["name"], "Tables");
  EXPECT_EQ(got["zoom"], 2);
  EXPECT_EQ(got["theme"], "dark");
  // The preview names no locale, so the first of the listed ones is used although the call passes
  // "de"; the label is then resolved for that same locale.
  EXPECT_EQ(got["locale"], "en");
  EXPECT_EQ(got["platform"], "linux");
  EXPECT_EQ(got["label"], "English");
  EXPECT_EQ(got["isPreview"], true);
  const auto size = shot::preview::page_size(got);
  ASSERT_TRUE(size.ok());
  // The page is lower than the window by the Linux title bar: 800 - 37 = 763.
  EXPECT_EQ(size.value(), (std::pair{1280.0, 763.0}));
}

TEST(ShotPreview, FailsForAMissingScenarioAndStartsFromTheDefaultsWithoutOne) {
  auto missing =
      shot::scenarios::shots::preview_scene(loaded(R"({ defaults: { preview: "Nowhere" }, scenarios: [{ name: "Here" }] })"), "en");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "No scenario Nowhere");
  auto plain = shot::scenarios::shots::preview_scene(loaded(R"({ defaults: { zoom: 3 }, scenarios: [{ name: "Here" }] })"), "en");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.value()["zoom"], 3);
  // Without a chosen preview the scene holds the defaults alone; the first scenario is not taken
  // in its place.
  EXPECT_FALSE(plain.value().contains("name"));
  EXPECT_EQ(shot::preview::page_size(Json{{"platform", "amiga"}}).error().message, "Unknown platform: amiga (macos, linux or windows)");
}

TEST(ShotPreview, WritesTheSceneAsOneStringAndSurvivesBytesThatAreNotText) {
  // The byte 0xFF cannot occur in UTF-8, and the quotes would end a carelessly written string
  // literal in either quoting style.
  const Json scene{{"document", std::string("/home/\xFF/a'b\".md")}, {"isPreview", true}};
  const std::string script = shot::preview::preview_script(scene);
  const std::string head = "sessionStorage.setItem('develop.scene', ";
  const auto start = script.find(head);
  ASSERT_NE(start, std::string::npos);
  const auto end = script.rfind(") } } catch {}");
  // The scene is encoded twice, as JSON and then as a string literal for the script, so two parses
  // are needed to get it back.
  const Json literal = Json::parse(script.substr(start + head.size(), end - start - head.size()));
  ASSERT_TRUE(literal.is_string());
  const Json stored = Json::parse(literal.get<std::string>());
  // The bad byte has become U+FFFD, three bytes in UTF-8, while the rest of the path is unchanged.
  EXPECT_EQ(stored["document"], "/home/\xEF\xBF\xBD/a'b\".md");
  EXPECT_NE(script.find("!sessionStorage.getItem('develop.opened')"), std::string::npos);
}

}  // namespace
