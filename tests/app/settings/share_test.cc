#include "app/settings/share.hh"

#include <gtest/gtest.h>

#include "window/documents/documents.hh"

namespace {

using app::settings::share_targets;
using Labels = std::vector<std::string>;

TEST(ShareTargets, EveryOtherDocumentWindowInOrder) {
  EXPECT_EQ(share_targets({"main", "document-1", "document-12"}, "document-1"), (Labels{"main", "document-12"}));
}

TEST(ShareTargets, TheOnlyWindowSharesWithNobody) { EXPECT_TRUE(share_targets({"main"}, "main").empty()); }

TEST(ShareTargets, ScreenshotAndOtherWindowsGetNothing) {
  EXPECT_EQ(share_targets({"screenshot-0", "document-", "document-x", "main", "documents-2"}, "document-3"), (Labels{"main"}));
}

TEST(ShareTargets, ReachEveryOpenDocumentWindowButTheSenderAndNoneThatHasClosed) {
  window::documents::Documents documents;
  EXPECT_EQ(documents.order(std::nullopt), "document-1");
  EXPECT_EQ(documents.order(std::string("/tmp/notes.md")), "document-2");
  EXPECT_EQ(documents.order(std::nullopt), "document-3");
  // All four are open: a change in one reaches the three others.
  EXPECT_EQ(share_targets(documents.others("document-2"), "document-2"), (Labels{"document-1", "document-3", "main"}));
  // One has closed (it is destroyed and forgotten): it gets nothing, the rest still do.
  documents.forget("document-1");
  EXPECT_EQ(share_targets(documents.others("document-2"), "document-2"), (Labels{"document-3", "main"}));
  EXPECT_EQ(share_targets(documents.others("main"), "main"), (Labels{"document-2", "document-3"}));
  // The last one left shares with nobody.
  documents.forget("document-2");
  documents.forget("document-3");
  EXPECT_TRUE(share_targets(documents.others("main"), "main").empty());
}

}  // namespace
