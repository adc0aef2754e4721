/*
 * Checks the record of open document windows: their labels, which one is in front, and which file
 * each shows or still has to open. A path is routed to a window and then handed to its page,
 * either stored until the page asks or sent as an event. The page later reports what it shows, and
 * that report decides what a reload gives back. The order of these calls matters, so the tests
 * play them through step by step.
 */
#include "window/documents/documents.hh"

#include <gtest/gtest.h>

namespace {

using window::documents::Documents;
using window::documents::Route;

TEST(Documents, StartsWithMainInFrontUntouchedAndWithoutAPath) {
  Documents documents;
  EXPECT_EQ(documents.front, "main");
  ASSERT_EQ(documents.windows.size(), 1u);
  EXPECT_TRUE(documents.windows.at("main").untouched);
  EXPECT_FALSE(documents.windows.at("main").path);
}

TEST(Documents, NumbersLabelsOnceAndGivesMainBackWhenItIsFree) {
  Documents documents;
  EXPECT_EQ(documents.order(std::nullopt), "document-1");
  EXPECT_EQ(documents.order("/tmp/b.md"), "document-2");
  // A window ordered with a path counts as taken from the start, so no other file is routed to it;
  // one ordered without a path stays untouched.
  const auto& made = documents.windows.at("document-2");
  EXPECT_EQ(made.path, "/tmp/b.md");
  EXPECT_EQ(made.opened, "/tmp/b.md");
  EXPECT_FALSE(made.untouched);
  EXPECT_TRUE(documents.windows.at("document-1").untouched);

  documents.forget("main");
  // The label "main" is reused as soon as it is free, but the counter only moves forward: after 1
  // and 2 the next number is 3, although 1 is free again.
  EXPECT_EQ(documents.order(std::nullopt), "main");
  documents.forget("document-1");
  EXPECT_EQ(documents.order(std::nullopt), "document-3") << "numbers are never given twice";
}

TEST(Documents, PicksAnotherFrontWindowAfterTheFrontOneIsDestroyed) {
  Documents documents;
  documents.order(std::nullopt);
  documents.order(std::nullopt);
  documents.focus("document-2");
  documents.focus("screenshot-1");
  EXPECT_EQ(documents.front, "document-2") << "unregistered windows never become front";

  documents.forget("document-1");
  EXPECT_EQ(documents.front, "document-2") << "another window going leaves the front alone";
  documents.forget("document-2");
  EXPECT_EQ(documents.front, "main");
  EXPECT_FALSE(documents.forget("main")) << "not quitting";
  // With the last window gone there is no front, and no next window to close either.
  EXPECT_FALSE(documents.front);
  EXPECT_FALSE(documents.next_to_close());
}

TEST(Documents, GivesTheOpenedPathOnceAndThenCountsTheWindowAsEmpty) {
  Documents documents;
  const auto label = documents.order("/tmp/a.md");
  EXPECT_EQ(documents.take_opened(label), "/tmp/a.md");
  EXPECT_EQ(documents.windows.at(label).path, "/tmp/a.md") << "the page shows it now";
  // The first call hands over the path and clears it. A second one means that the page has started
  // again with nothing to open, so the window loses its path and becomes untouched.
  EXPECT_FALSE(documents.take_opened(label));
  EXPECT_FALSE(documents.windows.at(label).path);
  EXPECT_TRUE(documents.windows.at(label).untouched);
  EXPECT_FALSE(documents.take_opened("screenshot-1"));
}

TEST(Documents, RoutesAPathToItsWindowAnUntouchedOneOrANewOne) {
  Documents documents;
  // The page of "main" has not asked yet: the path waits for it.
  EXPECT_EQ(documents.route("/tmp/a.md", std::nullopt).kind, Route::Kind::waiting);
  // The path is stored on the window and will be returned by take_opened, so a page that is still
  // loading does not miss it.
  EXPECT_EQ(documents.windows.at("main").opened, "/tmp/a.md");
  // The same text again: forward; another form of the same file: a new window.
  EXPECT_EQ((documents.route("/tmp/a.md", std::nullopt).kind), Route::Kind::forward);
  // Paths are compared as text and not resolved, so "/tmp/./a.md" does not match "/tmp/a.md".
  // "main" already has a file, which leaves only a new window.
  EXPECT_EQ(documents.route("/tmp/./a.md", std::nullopt).kind, Route::Kind::fresh);

  // A window whose page has asked gets the event; the caller, not the front, is the candidate.
  const auto label = documents.order(std::nullopt);
  // Asking with nothing stored marks the page as ready, and that is what turns the next route from
  // waiting into an event.
  documents.take_opened(label);
  const Route route = documents.route("/tmp/c.md", label);
  EXPECT_EQ(route.kind, Route::Kind::event);
  EXPECT_EQ(route.label, label);
  // With an event the path is not stored as well, or the page would receive the same file twice.
  EXPECT_FALSE(documents.windows.at(label).opened);
  EXPECT_EQ(documents.route("/tmp/d.md", label).kind, Route::Kind::fresh) << "claimed windows take no second path";

  documents.front.reset();
  EXPECT_EQ(documents.route("/tmp/e.md", std::nullopt).kind, Route::Kind::fresh);
}

TEST(Documents, ListsOthersAndChoosesTheNextWindowToClose) {
  Documents documents;
  EXPECT_TRUE(documents.others("main").empty());
  documents.order(std::nullopt);
  // Without a label nothing is left out. The labels come in text order, which puts "document-1"
  // before "main".
  EXPECT_EQ(documents.others(std::nullopt), (std::vector<std::string>{"document-1", "main"}));
  EXPECT_EQ(documents.others("screenshot-1").size(), 2u);
  EXPECT_EQ(documents.next_to_close(), "main");
  // A front that names no registered window must not end the closing early; some remaining window
  // is chosen instead.
  documents.front = "gone";
  EXPECT_TRUE(documents.next_to_close().has_value());
}

TEST(Documents, AReloadedPageGetsItsDocumentBack) {
  Documents documents;
  documents.route("/tmp/a.md", std::nullopt);
  documents.take_opened("main");
  // The report is what proves that the page survived the file. Only after it does reloading store
  // the path again for the page to take.
  documents.reported("main", "/tmp/a.md", false);
  documents.reloading("main");
  EXPECT_FALSE(documents.take_stopped("main"));
  EXPECT_EQ(documents.take_opened("main"), "/tmp/a.md");
  EXPECT_FALSE(documents.windows.at("main").untouched);
}

// A page that dies before it reports the file it was given must not be handed that file again:
// the file would kill it again, and again.
TEST(Documents, APageThatDiedOpeningAFileComesBackEmptyAndIsToldOnce) {
  for (const bool is_event : {false, true}) {
    Documents documents;
    // An early question with nothing stored makes the route below an event. Both ways of handing
    // over a file must lead to the same result after the page dies.
    if (is_event) documents.take_opened("main");
    const Route route = documents.route("/tmp/bomb.docx", std::nullopt);
    EXPECT_EQ(route.kind, is_event ? Route::Kind::event : Route::Kind::waiting);
    if (!is_event) {
      EXPECT_EQ(documents.take_opened("main"), "/tmp/bomb.docx");
    }
    documents.reloading("main");
    // The path is told once and then cleared. It is not offered for opening again, and the window
    // ends up untouched, so it can take another file.
    EXPECT_EQ(documents.take_stopped("main"), "/tmp/bomb.docx");
    EXPECT_FALSE(documents.take_stopped("main"));
    EXPECT_FALSE(documents.take_opened("main"));
    EXPECT_TRUE(documents.windows.at("main").untouched);
    EXPECT_FALSE(documents.windows.at("main").path);
    // A second death of the empty page has nothing to tell.
    documents.reloading("main");
    EXPECT_FALSE(documents.take_stopped("main"));
  }
}

}  // namespace
