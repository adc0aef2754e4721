#include "app/settings/share.hh"

#include <gtest/gtest.h>

namespace {

using app::settings::share_targets;
using Labels = std::vector<std::string>;

TEST(ShareTargets, EveryOtherDocumentWindowInOrder) {
  EXPECT_EQ(share_targets({"main", "document-1", "document-12"}, "document-1"), (Labels{"main", "document-12"}));
}

TEST(ShareTargets, TheOnlyWindowSharesWithNobody) {
  EXPECT_TRUE(share_targets({"main"}, "main").empty());
}

TEST(ShareTargets, ScreenshotAndOtherWindowsGetNothing) {
  EXPECT_EQ(share_targets({"screenshot-0", "document-", "document-x", "main", "documents-2"}, "document-3"),
            (Labels{"main"}));
}

}  // namespace
