// The native side's layers: the framework (lib/, error) includes only itself, the features
// include the framework and each other, and only app/ (the composition root and the menu) and
// main.cc include features and app/.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

int layer_of(const std::string& path) {
  if (path.starts_with("lib/") || path.starts_with("error.")) return 0;
  if (path.starts_with("app/") || path == "main.cc") return 2;
  return 1;
}

TEST(Layering, NoModuleIncludesALayerAboveIt) {
  const fs::path src = fs::path(LUMISORIA_PROJECT_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> upward;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".cc" && extension != ".hh")) continue;
    ++files;
    const std::string from = fs::relative(entry.path(), src).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch found;
      if (!std::regex_search(line, found, include)) continue;
      const std::string to = found[1];
      // Only our own sources have a layer; generated and system headers have none.
      if (!fs::exists(src / to)) continue;
      if (layer_of(to) > layer_of(from)) upward.push_back(from + ":" + std::to_string(number) + " includes " + to);
    }
  }
  EXPECT_GT(files, 0u) << "no sources under " << src;
  EXPECT_TRUE(upward.empty()) << ::testing::PrintToString(upward);
}

}  // namespace
