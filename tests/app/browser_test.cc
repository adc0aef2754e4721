/*
 * Checks which addresses count as websites and how an accepted one reaches the desktop's opener.
 * The second test puts a script named xdg-open first in PATH, which records its arguments in a
 * file, and compares that record with the address passed in.
 */
#include "app/browser/browser.hh"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(OpenWebsite, TakesOnlyHttpsAddressesWithoutWhiteSpace) {
  struct Case {
    std::string address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://lumisoria.app/help", true},      {"https://", true},
      {"https://example.org/?q=a;b$(x)", true},  {"http://lumisoria.app", false},
      {"HTTPS://lumisoria.app", false},          {" https://lumisoria.app", false},
      {"https://lumisoria.app/a b", false},      {"https://lumisoria.app/a\tb", false},
      {"https://lumisoria.app/a\u00a0b", false}, {"https://lumisoria.app/a\u2007b", false},
      {"https://lumisoria.app/a\u3000b", false}, {"https://lumisoria.app/a\u0085b", false},
      {"https://lumisoria.app/\u00fcber", true}, {"", false},
  };
  for (const auto& each : cases) EXPECT_EQ(help::is_website(each.address), each.allowed) << each.address;
}

TEST(OpenWebsite, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  const fs::path folder = fs::temp_directory_path() / ("browser-test-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path record = folder / "arguments";
  {
    // The script writes one argument per line to a ".part" file and renames it at the end, so the
    // waiting loop cannot see a half-written record.
    std::ofstream opener(folder / "xdg-open");
    opener << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".part'\nmv '" << record.string()
           << ".part' '" << record.string() << "'\n";
  }
  fs::permissions(folder / "xdg-open", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder.string() + ":" + old_path).c_str(), 1);

  // `${IFS}` would expand to white space in a shell, yet leaves the address itself free of it, so
  // the website check does not refuse it. A shell would create the file "pwned".
  const std::string address =
      "https://example.org/?a=1;touch${IFS}" + (folder / "pwned").string() + "&b=$(touch${IFS}" + (folder / "pwned").string() + ")`id`'\"";
  help::open_website(address);
  // Waits at most 200 × 25 ms, about five seconds, for the opener to finish.
  for (int i = 0; i < 200 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  setenv("PATH", old_path.c_str(), 1);

  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), address + "\n");
  EXPECT_FALSE(fs::exists(folder / "pwned"));
  fs::remove_all(folder);
}

}  // namespace
