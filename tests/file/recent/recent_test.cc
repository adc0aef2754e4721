/*
 * Drives the recent-files commands through a dispatcher and checks the list they keep. send()
 * returns a reply as its status and body in one string, while stored() reads the list directly
 * from the shell's state, so a test can compare what was answered with what is held. Some tests
 * fill the list with set() instead of the command, and the last one follows an entry into the
 * document registry.
 */
#include "file/recent/recent.hh"

#include <gtest/gtest.h>

#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace {

using file::recent::Recent;
using file::recent::Recents;
using lib::bridge::Json;

// A shell with the registry and the recent list, and no window: nothing is shown or sent.
class RecentFiles : public ::testing::Test {
protected:
  RecentFiles() : shell(lib::inner(), {}, false) {
    // Both states have to be in place before a test runs: stored() uses the Recents it finds
    // without checking that there is one.
    shell.states().manage(std::make_shared<Recents>());
    shell.states().manage(std::make_shared<window::documents::Documents>());
    dispatcher.add_sync("ping", [](lib::bridge::Call&) -> lib::bridge::Outcome { return Json(nullptr); });
    file::recent::register_commands(dispatcher);
  }

  // The reply of a command, as status and body.
  std::string send(const std::string& name, Json args) {
    std::string answer;
    dispatcher.dispatch(shell, lib::bridge::Request{name, "main", std::move(args), {}, {}, {}}, [&](lib::bridge::Reply reply) {
      answer = std::to_string(reply.status) + " " + std::string(reply.body.begin(), reply.body.end());
    });
    return answer;
  }

  std::optional<std::vector<Recent>> stored() {
    auto recents = shell.states().find<Recents>();
    // The return value is copied while the lock is still held, so the caller gets a list that
    // later changes do not touch.
    std::lock_guard lock(recents->lock);
    return recents->files;
  }

  lib::Shell shell;
  // Both runners call their task at once on the calling thread. The reply has therefore arrived
  // before dispatch returns, which send() needs because its callback writes to a local variable.
  lib::bridge::Dispatcher dispatcher{[](std::function<void()> task) { task(); }, [](std::function<void()> task) { task(); }};
};

TEST_F(RecentFiles, SetKeepsTheListThatEveryWindowThenReads) {
  EXPECT_EQ(send("recent_files", Json::object()), "200 null") << "no list before a window sent one";
  EXPECT_EQ(send("set_recent", {{"files", {{{"path", "/docs/a.md"}, {"name", "a.md"}}, {{"path", "/b & c.md"}, {"name", "b & c.md"}}}}}),
            "200 null");
  EXPECT_EQ(stored(), (std::vector<Recent>{{"/docs/a.md", "a.md"}, {"/b & c.md", "b & c.md"}}));
  EXPECT_EQ(send("recent_files", Json::object()), R"(200 [{"path":"/docs/a.md","name":"a.md"},{"path":"/b & c.md","name":"b & c.md"}])");
  file::recent::set(shell, {}, std::nullopt);
  EXPECT_EQ(send("recent_files", Json::object()), "200 []") << "an empty list is a list";
}

TEST_F(RecentFiles, SetRecentRefusesAMalformedListAndKeepsTheOldOne) {
  file::recent::set(shell, {{"/docs/a.md", "a.md"}}, std::nullopt);
  // In turn: no list at all, an item that is not an object, an object without a name, and a path
  // that is not a string.
  for (const Json& files : {Json(5), Json::array({5}), Json::array({{{"path", "/x.md"}}}), Json::array({{{"path", 1}, {"name", "x"}}})}) {
    const std::string answer = send("set_recent", {{"files", files}});
    EXPECT_EQ(answer, "400 \"invalid args `files` for command `set_recent`: expected a list of {path, name}\"") << files.dump();
  }
  // With the argument left out altogether only the status is compared, not the wording.
  EXPECT_EQ(send("set_recent", Json::object()).substr(0, 4), "400 ");
  EXPECT_EQ(stored(), (std::vector<Recent>{{"/docs/a.md", "a.md"}}));
}

TEST_F(RecentFiles, OpenNthOpensThatEntryAsTheListHoldsItAndNothingPastTheEnd) {
  // The second entry's name is not UTF-8; the list holds it as the page carries it.
  file::recent::set(shell, {{"/docs/a.md", "a.md"}, {"/docs/caf\U0010FFE9.md", "caf\U0010FFE9.md"}}, std::nullopt);
  auto& documents = window::documents::of(shell);
  // Entries count from 0, so in a list of two, 2 is the first position past the end and must leave
  // the window as it was.
  file::recent::open_nth(shell, 2);
  EXPECT_FALSE(documents.windows.at("main").opened);
  EXPECT_TRUE(documents.windows.at("main").untouched);
  file::recent::open_nth(shell, 1);
  // The registry takes the path in the form the list holds it, with no conversion to native bytes
  // on the way.
  EXPECT_EQ(documents.windows.at("main").opened, "/docs/caf\U0010FFE9.md");
  EXPECT_EQ(documents.windows.at("main").path, "/docs/caf\U0010FFE9.md");
}

}  // namespace
