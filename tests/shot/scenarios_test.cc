/*
 * Checks the way from JSON5 text on disk to a flat list of scenarios. The parser is tested by
 * itself first. Then a fixture writes small folders of index and included files and loads them,
 * looking at the paths, inherited values, locales and preview of the resulting Config or at the
 * exact failure text. Merging is tested directly as well, because groups and defaults rely on its
 * rules for platforms and lists. The last test loads the project's own scenarios.
 */
#include "shot/scenarios/scenarios.hh"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "lib/json5.hh"

namespace {

namespace fs = std::filesystem;
using shot::scenarios::Json;

// A scenario folder of its own per test, written from a map of relative paths to texts.
class ScenarioFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // Built from the process id and the test's name, so tests running at the same time do not
    // share a folder.
    folder_ = fs::temp_directory_path() /
              ("scenarios-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left files here, and a stray index would change what load
    // finds.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Failure texts are compared with whole paths, which would differ if the temporary folder were
    // reached through a symbolic link. The call needs an existing path, so it follows the
    // creation.
    folder_ = fs::canonical(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) {
      const fs::path path = folder_ / name;
      // A name such as Tour/step.json5 needs its folder first, since an ofstream does not create
      // one.
      fs::create_directories(path.parent_path());
      std::ofstream(path) << text;
    }
  }

  // Reports a failure but still returns an empty Config, so the test goes on to its own checks
  // instead of reading the value of an error.
  shot::scenarios::Config loaded() {
    auto config = shot::scenarios::load(folder_);
    EXPECT_TRUE(config.ok()) << (config.ok() ? "" : config.error().message);
    return config.ok() ? config.value() : shot::scenarios::Config{};
  }

  // The counterpart of loaded: success is the unexpected case and gives an empty text.
  std::string failure() {
    auto config = shot::scenarios::load(folder_);
    EXPECT_FALSE(config.ok());
    return config.ok() ? "" : config.error().message;
  }

  fs::path folder_;
};

std::vector<std::string> paths_of(const shot::scenarios::Config& config) {
  std::vector<std::string> result;
  // A scenario without a path is listed as (none), so it still shows in a comparison.
  for (const auto& scenario : config.scenarios) result.push_back(shot::scenarios::path_of(scenario).value_or("(none)"));
  return result;
}

TEST(Json5, ReadsWhatJsonDoesNot) {
  // The rows cover comments, trailing commas, bare and single-quoted keys, hexadecimal and signed
  // numbers, and bare decimal points. In the third, a backslash before a line break joins the
  // lines. Its expected text is split in two because C++ would otherwise read the A after \xA9 as
  // a further hex digit.
  const struct {
    const char* text;
    Json expected;
  } cases[] = {
      {"{a: 1, 'b': 'two', \"c\": [1, 2,], /* note */ d: null, // end\n}", Json{{"a", 1}, {"b", "two"}, {"c", {1, 2}}, {"d", nullptr}}},
      {"[0x1F, +3, -4, .5, 5., 1e3]", Json{31, 3, -4, 0.5, 5.0, 1000.0}},
      {"'it\\'s \\u00e9\\x41\\\n!'", Json("it's \xC3\xA9"
                                          "A!")},
      {"{$key_1: true}", Json{{"$key_1", true}}},
  };
  for (const auto& item : cases) {
    auto parsed = lib::json5::parse(item.text);
    ASSERT_TRUE(parsed.ok()) << item.text << ": " << parsed.error().message;
    EXPECT_EQ(parsed.value(), item.expected) << item.text;
  }
  // Numbers keep whether they were whole and signed.
  EXPECT_TRUE(lib::json5::parse("7").value().is_number_unsigned());
  // Comparing values would not show this: 7 and 7.0 are equal as Json, so the stored kind is asked
  // for.
  EXPECT_TRUE(lib::json5::parse("-7").value().is_number_integer());
  EXPECT_TRUE(lib::json5::parse("7.0").value().is_number_float());
}

TEST(Json5, RefusesBrokenTextWithItsPlace) {
  // An empty text is refused too, and so is anything but space or comments after the first value.
  for (const char* text : {"{a: }", "[1 2]", "'open", "{a: 1} x", "/* never closed", "{a b: 1}", "", "01x"}) {
    auto parsed = lib::json5::parse(text);
    EXPECT_FALSE(parsed.ok()) << text;
  }
  // Lines and columns count from 1: on the second line two spaces, the a, the colon and a space
  // come before the question mark in column 6.
  EXPECT_NE(lib::json5::parse("{\n  a: ?\n}").error().message.find("line 2, column 6"), std::string::npos);
}

TEST_F(ScenarioFolder, FindsTheIndexOrSaysWhyNot) {
  // rfind from position 0 can match just at the start, so this tests a prefix. What follows the
  // path is left open.
  EXPECT_EQ(failure().rfind((folder_ / "index.json5").string() + ": ", 0), 0u);
  // The index may be a file or lie in a folder called index. Having both is an error rather than a
  // silent choice.
  write({{"index.json5", "{}"}, {"index/index.json5", "{}"}});
  EXPECT_EQ(failure(), "Both " + (folder_ / "index.json5").string() + " and " + (folder_ / "index/index.json5").string());
  fs::remove(folder_ / "index.json5");
  // With the other file gone the one in the folder counts, and an empty object is a valid index.
  EXPECT_TRUE(loaded().scenarios.empty());
  write({{"index/index.json5", "{scenarios: ["}});
  EXPECT_EQ(failure().rfind((folder_ / "index/index.json5").string() + ": ", 0), 0u);
}

TEST_F(ScenarioFolder, RefusesTextThatIsNotUtf8) {
  write({{"index.json5", "{name: '\xFF'}"}});
  EXPECT_NE(failure().find("index.json5: "), std::string::npos);
}

TEST_F(ScenarioFolder, CollectsLocalesAndGroupPaths) {
  write({{"index.json5", R"({
    defaults: {locales: ['en', 'de']},
    scenarios: [
      {name: 'A', locales: ['ja', 'en']},
      {name: 'Editor', theme: 'dark', scenarios: [{name: 'Tables'}, {scenarios: [{name: 'Lists'}]}]},
      {name: 'Top', scenarios: [{name: 'Sub', scenarios: [{name: 'x'}]},
                                {name: 'Pair', row: true, scenarios: [{name: 'a'}, {name: 'b'}]},
                                {name: 'Flat', row: false, scenarios: [{name: 'c'}]}]},
    ],
  })"}});
  const auto config = loaded();
  // The locales of the defaults come first, then new ones in order of appearance; the second "en"
  // is dropped.
  EXPECT_EQ(config.locales, (std::vector<std::string>{"en", "de", "ja"}));
  // Groups are gone from the list and live on in the paths. The nameless group around Lists adds
  // no level, so the path is Editor.Lists.
  EXPECT_EQ(paths_of(config),
            (std::vector<std::string>{"A", "Editor.Tables", "Editor.Lists", "Top.Sub.x", "Top.Pair.a", "Top.Pair.b", "Top.Flat.c"}));
  EXPECT_FALSE(config.scenarios[0].contains("groups"));
  for (int i : {1, 2}) {
    EXPECT_EQ(config.scenarios[i]["groups"], "Editor");
    EXPECT_EQ(config.scenarios[i]["group"], "Editor");
    EXPECT_EQ(config.scenarios[i]["theme"], "dark");
  }
  // group is the nearest named group, while groups holds the names from the outside in.
  EXPECT_EQ(config.scenarios[3]["group"], "Sub");
  // The members of a row remember the group they form and where it stands, so a and b carry the
  // same value. A row set to false makes an ordinary group.
  const Json row{{"name", "Pair"}, {"groups", "Top"}, {"group", "Top"}};
  EXPECT_EQ(config.scenarios[4]["rowOf"], row);
  EXPECT_EQ(config.scenarios[5]["rowOf"], row);
  EXPECT_FALSE(config.scenarios[6].contains("rowOf"));
  EXPECT_FALSE(config.scenarios[0].contains("scenarios"));
}

TEST_F(ScenarioFolder, ARowNeedsAName) {
  // The number 1 turns a row on just as true does. The name is needed because the row is referred
  // to by it.
  write({{"index.json5", "{scenarios: [{row: 1, scenarios: [{name: 'a'}]}]}"}});
  EXPECT_EQ(failure(), "A group with a row has no name");
}

TEST_F(ScenarioFolder, FollowsInclusionsAndNamesThemByFile) {
  // A text in a list names a file beside the file that lists it, without its extension, or a
  // folder with an index. So 'step' is looked up in Tour, not at the top.
  write({{"index.json5", "{scenarios: ['Intro', 'Lists', 'Tour']}"},
         {"Intro.json5", "{theme: 'dark'}"},
         {"Lists.json5", "[{name: 'one'}, 'Nested']"},
         {"Nested.json5", "{}"},
         {"Tour/index.json5", "{scenarios: ['step']}"},
         {"Tour/step.json5", "{}"}});
  const auto config = loaded();
  // A list adds no group level; an object takes its file's name, or its folder's for an index.
  EXPECT_EQ(paths_of(config), (std::vector<std::string>{"Intro", "one", "Nested", "Tour.step"}));
  EXPECT_EQ(config.scenarios[0]["theme"], "dark");
}

TEST_F(ScenarioFolder, RefusesAFileThatListsItself) {
  // The second case loops further down: index lists a, a lists b, and b lists a again. The message
  // names the file met twice, not the one it started from.
  const struct {
    std::map<std::string, std::string> files;
    std::string looping;
  } cases[] = {
      {{{"index.json5", "{scenarios: ['index']}"}}, "index.json5"},
      {{{"index.json5", "{scenarios: ['a']}"}, {"a.json5", "['b']"}, {"b.json5", "{scenarios: ['a']}"}}, "a.json5"},
  };
  for (const auto& item : cases) {
    // The cases share one folder, so files of the previous case are cleared before the next is
    // written.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    write(item.files);
    EXPECT_EQ(failure(), (folder_ / item.looping).string() + " lists itself");
  }
}

TEST_F(ScenarioFolder, AccumulatesFolders) {
  // A relative path is appended to that of the group, docs and a.md giving docs/a.md. One that
  // starts with ~ stands by itself and replaces it. Placeholders such as <locale> are kept for
  // later.
  write({{"index.json5", R"({scenarios: [{
    document: {path: 'docs'}, outputFolder: 'shots',
    scenarios: [{name: 'a', document: {path: 'a.md'}, outputFolder: '<locale>'},
                {name: 'b', document: {path: '~/b.md'}, outputFolder: '~/pictures'}],
  }]})"}});
  const auto config = loaded();
  EXPECT_EQ(config.scenarios[0]["document"]["path"], "docs/a.md");
  EXPECT_EQ(config.scenarios[0]["outputFolder"], "shots/<locale>");
  EXPECT_EQ(config.scenarios[1]["document"]["path"], "~/b.md");
  EXPECT_EQ(config.scenarios[1]["outputFolder"], "~/pictures");
}

TEST(ScenarioMerge, KeepsPlatformsApartAndReplacesLists) {
  // When one side is per platform and the other is not, the plain value is first spread over the
  // three platforms: a plain size with a new linux entry keeps the old size for macos and windows.
  // Lists are replaced whole, objects are merged key by key, and a source that is no object takes
  // the target's place.
  const struct {
    Json target, source, expected;
  } cases[] = {
      {{{"windowSize", {1280, 800}}},
       {{"windowSize", {{"linux", {1280, 837}}}}},
       {{"windowSize", {{"macos", {1280, 800}}, {"linux", {1280, 837}}, {"windows", {1280, 800}}}}}},
      {{{"shadow", {{"macos", true}, {"linux", false}}}},
       {{"shadow", true}},
       {{"shadow", {{"macos", true}, {"linux", true}, {"windows", true}}}}},
      {{{"themes", {"light", "dark"}}, {"look", {{"a", 1}}}},
       {{"themes", {"dark"}}, {"look", {{"b", 2}}}},
       {{"themes", {"dark"}}, {"look", {{"a", 1}, {"b", 2}}}}},
      {Json{{"title", "x"}}, Json(3), Json(3)},
  };
  for (const auto& item : cases) {
    // merge changes its first argument, so it gets a copy and the original stays for the message.
    Json target = item.target;
    shot::scenarios::merge(target, item.source);
    EXPECT_EQ(target, item.expected) << item.target << " + " << item.source;
  }
}

TEST_F(ScenarioFolder, ChoosesThePreview) {
  // A preview on a group or scenario goes before the one in the defaults, and the first one met
  // wins: Editor's counts, the one on Lists does not. A group's preview without a name picks its
  // first scenario, and a name in it is relative to the group, so 'Lists' means Editor.Lists. With
  // none at all the result is an empty object.
  const struct {
    const char* index;
    Json expected;
  } cases[] = {
      {"{defaults: {preview: 'Editor.Tables'}, scenarios: [{name: 'Editor', scenarios: [{name: 'Tables'}]}]}",
       Json{{"scenario", "Editor.Tables"}}},
      {"{defaults: {preview: 'Intro'}, scenarios: [{name: 'Editor', preview: {theme: 'dark'}, scenarios: [{name: 'Tables'}, "
       "{name: 'Lists', preview: {}}]}]}",
       Json{{"scenario", "Editor.Tables"}, {"theme", "dark"}}},
      {"{scenarios: [{name: 'Editor', preview: 'Lists', scenarios: [{name: 'Tables'}, {name: 'Lists'}]}]}",
       Json{{"scenario", "Editor.Lists"}}},
      {"{scenarios: [{name: 'A'}, {name: 'B', preview: {locale: 'de'}}]}", Json{{"scenario", "B"}, {"locale", "de"}}},
      {"{scenarios: [{name: 'A'}]}", Json::object()},
  };
  for (const auto& item : cases) {
    write({{"index.json5", item.index}});
    EXPECT_EQ(loaded().preview, item.expected) << item.index;
  }
}

TEST(ScenarioFiles, TheProjectsOwnLoad) {
  // Without an argument load finds the folder itself. Just success and a list that is not empty
  // are expected, so scenarios can be added freely.
  auto config = shot::scenarios::load();
  ASSERT_TRUE(config.ok()) << config.error().message;
  EXPECT_FALSE(config.value().scenarios.empty());
}

}  // namespace
