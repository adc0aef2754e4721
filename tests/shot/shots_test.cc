/*
 * Checks how scenarios become single shots and where their pictures go. The function shots
 * multiplies a scenario by its platforms, locales and themes, and resolves the values that differ
 * by platform or locale, so a shot holds plain values. The functions in paths then turn a shot's
 * folder template into a path, drop placeholders without a value and choose a file name that is
 * free. Results depend on the HOME variable and the project folder, so tests that resolve ~ set
 * HOME themselves.
 */
#include "shot/scenarios/shots.hh"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "shot/scenarios/paths.hh"

namespace {

namespace fs = std::filesystem;
using shot::scenarios::Config;
using shot::scenarios::Json;
namespace paths = shot::scenarios::paths;
namespace shots = shot::scenarios::shots;

// Relative documents and output folders are anchored here. The build supplies the path.
const fs::path project = LUMISORIA_PROJECT_DIR;

// Names a shot by what it was made for, such as linux-de-dark, with an underscore for a key the
// shot lacks. One comparison of texts then covers both the order and the combinations.
std::string label(const Json& shot) {
  std::string result;
  for (const char* key : {"platform", "locale", "theme"}) {
    if (!result.empty()) result += "-";
    result += shot.contains(key) ? shot[key].get<std::string>() : "_";
  }
  return result;
}

TEST(ShotList, GoesByPlatformThenLocaleThenTheme) {
  Config config;
  const Json scenario{{"name", "A"}, {"platforms", {"macos", "linux"}}, {"locales", {"en", "de"}}, {"themes", {"light", "dark"}}};
  std::vector<std::string> order;
  for (const auto& shot : shots::shots(config, {scenario})) order.push_back(label(shot));
  // The theme changes fastest and the platform slowest, so the shots of one platform stay
  // together.
  EXPECT_EQ(order, (std::vector<std::string>{"macos-en-light", "macos-en-dark", "macos-de-light", "macos-de-dark", "linux-en-light",
                                             "linux-en-dark", "linux-de-light", "linux-de-dark"}));
}

TEST(ShotList, ResolvesPerPlatformValues) {
  Config config;
  config.defaults = {{"shadow", {{"macos", true}, {"linux", false}}}, {"windowSize", {{"macos", {1280, 800}}}}};
  const auto plain = shots::shots(config, {Json{{"name", "A"}}});
  // A scenario without platforms, locales or themes still gives one shot, and the three keys are
  // left out rather than filled with a default.
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(label(plain[0]), "_-_-_");
  // With no platform the macos entry is used.
  EXPECT_EQ(plain[0]["shadow"], true);
  EXPECT_EQ(plain[0]["windowSize"], Json({1280, 800}));
  EXPECT_EQ(plain[0]["isEmpty"], false);
  const auto linux_shot = shots::shots(config, {Json{{"name", "A"}, {"platforms", {"linux"}}}});
  EXPECT_EQ(linux_shot[0]["shadow"], false);
  // The size has an entry for macos alone. For linux the key is removed, so the per-platform
  // object does not reach the shot.
  EXPECT_FALSE(linux_shot[0].contains("windowSize"));
}

TEST(ShotList, ResolvesPerLocaleValuesWithTheFirstAsFallback) {
  Config config;
  config.locales = {"en", "de"};
  const Json scenario{
      {"name", "A"}, {"locales", {"de", "fr"}}, {"title", {{"en", "Hello"}, {"de", "Hallo"}}}, {"other", {{"en", 1}, {"x", 2}}}};
  const auto list = shots::shots(config, {scenario});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["title"], "Hallo");
  // There is no title for "fr", so the first locale of the config steps in, not the first one of
  // the scenario, which is "de".
  EXPECT_EQ(list[1]["title"], "Hello");
  // An object counts as per locale just when its keys fit the known locales. Here x does not, so
  // it is passed on whole.
  EXPECT_EQ(list[1]["other"], Json({{"en", 1}, {"x", 2}}));
}

TEST(ShotList, ResolvesTheDocumentPerLocale) {
  ::setenv("HOME", "/home/maker", 1);
  Config config;
  config.locales = {"en", "de"};
  // A missing locale falls back to the first one, but an explicit null means an empty document and
  // is not replaced: with {en: a.md, de: null}, "de" is empty. If the first locale is null, the
  // fallback is empty too. An object without a path or locale gives null without being marked
  // empty, and a value of another kind, like 42, is passed through.
  const struct {
    Json document;
    const char* locale;
    Json expected;
    bool empty;
  } cases[] = {
      {{{"path", "docs"}, {"en", "a.md"}, {"de", "b.md"}}, "de", (project / "docs/b.md").string(), false},
      {{{"path", "docs"}, {"en", "a.md"}}, "de", (project / "docs/a.md").string(), false},
      {{{"path", "docs"}, {"en", "a.md"}, {"de", nullptr}}, "de", nullptr, true},
      {{{"path", "docs"}, {"en", "a.md"}, {"de", nullptr}}, "en", (project / "docs/a.md").string(), false},
      {{{"path", "docs"}, {"en", nullptr}}, "de", nullptr, true},
      {{{"path", "docs"}, {"en", nullptr}}, "en", nullptr, true},
      {"~/<locale>.md", "en", "/home/maker/en.md", false},
      {{{"path", "docs"}}, "en", (project / "docs").string(), false},
      {Json::object(), "en", nullptr, false},
      {nullptr, "en", nullptr, true},
      {42, "en", 42, false},
  };
  for (const auto& item : cases) {
    // One locale gives one shot, so the result can be read at index 0.
    const auto list = shots::shots(config, {Json{{"name", "A"}, {"locales", {item.locale}}, {"document", item.document}}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["document"], item.expected) << item.document << " in " << item.locale;
    EXPECT_EQ(list[0]["isEmpty"], item.empty) << item.document << " in " << item.locale;
  }
}

TEST(ShotList, ListsEachWindowSizeOnce) {
  Config config;
  config.defaults = {{"windowSize", {1280, 800}}};
  config.scenarios = {
      Json{{"name", "A"}, {"windowSize", {1024, 768}}},
      Json{{"name", "B"}, {"platforms", {"macos", "linux"}}, {"windowSize", {{"macos", {1280, 800}}, {"linux", {1440, 900}}}}}};
  // Sizes are in order of first appearance, the defaults before the scenarios. The macos size of B
  // equals the default and is not repeated.
  EXPECT_EQ(shots::window_sizes(config), (std::vector<shots::Size>{{1280, 800}, {1024, 768}, {1440, 900}}));
}

TEST(ShotList, KeepsWindowSizesPositiveAndFinite) {
  // Numbers are brought into the range 1 to 32767 and keep their fraction: -5 and 0 become 1, and
  // 1e300 becomes 32767. Anything but two numbers is no size at all, so a text "1280" is not
  // converted.
  const struct {
    Json size;
    std::optional<shots::Size> expected;
  } cases[] = {
      {{1280.5, 800}, shots::Size{1280.5, 800}},
      {{-5, 0}, shots::Size{1, 1}},
      {{1e300, 10}, shots::Size{32767, 10}},
      {{1280}, std::nullopt},
      {{"1280", 800}, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& item : cases) EXPECT_EQ(shots::window_size(Json{{"windowSize", item.size}}), item.expected) << item.size;
}

TEST(ShotPaths, AnchorsOutputFolders) {
  ::setenv("HOME", "/home/maker", 1);
  // A single slash at the front still means the project folder; a double one means the root of the
  // file system. A missing platform counts as macos, while a missing locale becomes nothing and
  // leaves the slash before it. Without a folder the pictures go to the desktop.
  const struct {
    Json scene;
    fs::path expected;
  } cases[] = {
      {Json::object(), "/home/maker/Desktop"},
      {{{"outputFolder", "shots/<platform>/<locale>"}, {"platform", "linux"}, {"locale", "de"}}, project / "shots/linux/de"},
      {{{"outputFolder", "shots/<platform>/<locale>"}, {"platform", "linux"}}, project / "shots/linux/"},
      {{{"outputFolder", "shots/<platform>/<locale>"}}, project / "shots/macos/"},
      {{{"outputFolder", "//tmp/<scenario>"}}, "/tmp/Intro"},
      {{{"outputFolder", "/shots/<group>"}, {"group", "Editor"}}, project / "shots/Editor"},
      {{{"outputFolder", "~/pictures"}}, "/home/maker/pictures"},
  };
  for (const auto& item : cases) EXPECT_EQ(paths::output_folder(item.scene, "Intro"), item.expected) << item.scene;
  ::unsetenv("HOME");
  // Without HOME the ~ is dropped and the rest stays a relative path. The variable is set again
  // afterwards because it belongs to the whole process and would be missing in later tests.
  EXPECT_EQ(paths::located("~/x"), fs::path("x"));
  ::setenv("HOME", "/home/maker", 1);
}

TEST(ShotPaths, DropsEmptyPlaceholdersWithOneSeparator) {
  // An empty value takes one neighbouring separator with it, so "Intro <theme> end" keeps a single
  // space. The list in the call names values that are treated as empty: light vanishes, dark
  // stays. The middle dot and the en dash are separators too, although they take more than one
  // byte.
  const struct {
    const char* templ;
    const char* placeholder;
    const char* value;
    const char* expected;
  } cases[] = {
      {"Intro-<theme>", "<theme>", "", "Intro"},           {"<theme>-Intro", "<theme>", "", "Intro"},
      {"Intro <theme> end", "<theme>", "", "Intro end"},   {"Intro<theme>", "<theme>", "", "Intro"},
      {"<platform><theme>", "<theme>", "", "<platform>"},  {"Intro-<theme>", "<theme>", "light", "Intro"},
      {"Intro-<theme>", "<theme>", "dark", "Intro-dark"},  {"<theme>·<theme>", "<theme>", "", ""},
      {"Einführung–<theme>", "<theme>", "", "Einführung"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(paths::named(item.templ, item.placeholder, item.value, {"light"}), item.expected) << item.templ << " with " << item.value;
  }
  // Placeholders are filled one after another: the first call leaves "<locale>" without the
  // underscore, and the second leaves nothing.
  EXPECT_EQ(paths::named(paths::named("<locale>_<theme>", "<theme>", "", {}), "<locale>", "", {}), "");
}

TEST(ShotPaths, ChoosesAFreePicturePath) {
  const fs::path folder = fs::temp_directory_path() / ("free-path-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The type jpeg gets the shorter extension. "jpg" is not a known type and falls back to png, as
  // null does.
  const struct {
    Json type;
    const char* extension;
  } types[] = {{"jpeg", "jpg"}, {"jpg", "png"}, {"webp", "webp"}, {nullptr, "png"}};
  for (const auto& item : types) {
    EXPECT_EQ(paths::free_path(folder, "Intro", Json{{"type", item.type}}), folder / (std::string("Intro.") + item.extension));
  }
  std::ofstream(folder / "Intro.png") << "x";
  // The first name has no number, so counting starts at 2.
  EXPECT_EQ(paths::free_path(folder, "Intro", Json::object()), folder / "Intro - 2.png");
  // A folder of that name blocks it as a file does, and the search goes on to 3.
  fs::create_directory(folder / "Intro - 2.png");
  EXPECT_EQ(paths::free_path(folder, "Intro", Json::object()), folder / "Intro - 3.png");
  // With overwrite the first name is returned although it is taken.
  EXPECT_EQ(paths::free_path(folder, "Intro", Json{{"overwrite", true}}), folder / "Intro.png");
  fs::remove_all(folder);
}

}  // namespace
