/*
 * Checks how the system's languages are read from locale variables and how the language commands
 * answer through a dispatcher. The tag tests use a map in place of the environment, while the
 * command test changes the real one and restores it afterwards. Command replies are compared as
 * JSON text.
 */
#include "words/system.hh"

#include <cstdlib>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "app/words/commands.hh"
#include "words/current.hh"
#include "lib/bridge/dispatcher.hh"

namespace {

using Environment = std::map<std::string, std::string>;

std::vector<std::string> tags_of(const Environment& environment) {
  // A missing variable gives null and an empty one gives an empty string. The pointer refers into
  // the map, which must outlive the call.
  return words::locale_tags([&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

// LANGUAGE is split at colons, dropping empty parts and repeats, so :fr_FR::ja:fr_FR gives fr-FR
// and ja. Then one locale follows, from the first non-empty of LC_ALL, LC_MESSAGES and LANG,
// without its encoding or modifier. C and POSIX add nothing, yet POSIX in LC_ALL still hides LANG.
TEST(LocaleTags, ListsTheLanguageListThenTheMessagesLocale) {
  using Tags = std::vector<std::string>;
  struct Case {
    Environment environment;
    Tags expected;
  } cases[] = {
      {{}, {}},
      {{{"LANGUAGE", "ja"}, {"LANG", "C.UTF-8"}}, {"ja"}},
      {{{"LANGUAGE", "ja:de_AT"}, {"LANG", "en_US.UTF-8"}}, {"ja", "de-AT", "en-US"}},
      {{{"LANGUAGE", ":fr_FR::ja:fr_FR"}}, {"fr-FR", "ja"}},
      {{{"LANGUAGE", ""}, {"LC_ALL", "de_DE.UTF-8@euro"}, {"LANG", "ja_JP.UTF-8"}}, {"de-DE"}},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "pt_BR"}, {"LANG", "ja_JP"}}, {"pt-BR"}},
      {{{"LC_ALL", "POSIX"}, {"LANG", "ja_JP"}}, {}},
      {{{"LANGUAGE", "en_GB"}, {"LANG", "en_GB.utf8"}}, {"en-GB"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
    EXPECT_EQ(tags_of(c.environment), c.expected) << shown;
  }
}

// Commands under test never touch the shell.
struct Bridge {
  // Both callbacks drop the work handed to them, so a command tested here must reply without it.
  lib::bridge::Dispatcher dispatcher{[](std::function<void()>) {}, [](std::function<void()>) {}};
  lib::Shell* shell = nullptr;

  int relabelled = 0;
  Bridge() {
    // The callback keeps a pointer to this object, so a Bridge must stay where it was built.
    app::words::register_commands(dispatcher, [this](lib::Shell&) { ++relabelled; });
  }
  std::string send(const std::string& name, lib::bridge::Json args = lib::bridge::Json::object()) {
    // The reply is written into this local, so it has to arrive before dispatch returns.
    std::string text;
    dispatcher.dispatch(*shell, lib::bridge::Request{name, "main", std::move(args), {}, {}, {}},
                        [&](lib::bridge::Reply reply) { text.assign(reply.body.begin(), reply.body.end()); });
    return text;
  }
};

// Sets environment variables for one test and puts the old values back.
class Variables {
public:
  explicit Variables(const Environment& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // Copied before setenv, which may invalidate the pointer from getenv. No value means the
      // variable was unset, which differs from being empty and is undone by unsetenv.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~Variables() {
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name.c_str(), old->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LanguageCommands, ListTheSystemLanguagesInOrder) {
  // LC_ALL outranks LC_MESSAGES and LANG, so the machine's own settings cannot alter the result.
  Variables variables({{"LANGUAGE", "ja:de"}, {"LC_ALL", "en_US.UTF-8"}});
  Bridge bridge;
  EXPECT_EQ(bridge.send("system_languages"), R"(["ja","de","en-US"])");
}

TEST(LanguageCommands, SetTheLanguageOrReplyTheArgumentFailure) {
  Bridge bridge;
  // The language is shared between tests, so a known start is needed for ja to count as a change.
  words::set_language("en");
  EXPECT_EQ(bridge.send("set_language", {{"language", "ja"}}), "null");
  EXPECT_EQ(words::language(), "ja");
  EXPECT_EQ(bridge.send("set_language", {{"language", "ja"}}), "null");
  EXPECT_EQ(bridge.relabelled, 1) << "only a change relabels the menus";
  EXPECT_EQ(bridge.send("set_language", {{"language", "xx"}}), "null");
  EXPECT_EQ(words::language(), "en");
  EXPECT_EQ(bridge.send("set_language", lib::bridge::Json::object()), R"("command set_language missing required key language")");
}

}  // namespace
