/*
 * Checks that the application context is built on a thread with a large enough stack, that a
 * failing builder ends the process, and that the manifest parser refuses incomplete input.
 */
#include "lib/context.hh"

#include <pthread.h>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

TEST(ContextThread, BuildsOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  // The lambda runs on the new thread, so pthread_self describes that thread's stack and not the
  // test's.
  auto context = lib::build_on_own_thread([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    return lib::inner();
  });
  ASSERT_TRUE(context.has_value());
  EXPECT_GE(stack, lib::context_stack_size);
  EXPECT_EQ(context->manifest.product_name, "Lumisoria");
  EXPECT_EQ(context->manifest.version, "1.0.0");
  EXPECT_EQ(context->manifest.window.label, "main");
  EXPECT_EQ(context->manifest.window.width, 1000);
  EXPECT_EQ(context->manifest.window.height, 760);
  EXPECT_EQ(context->manifest.window.min_width, 480);
  EXPECT_EQ(context->manifest.window.min_height, 320);
  EXPECT_FALSE(context->manifest.window.visible);
  // At four bytes a pixel this is 1024 pixels.
  EXPECT_EQ(context->icon_rgba.size(), 4096u);
}

TEST(ContextThreadDeathTest, AFailingBuilderEndsTheProcessWithStatus101) {
  // The statement runs in a child process, so its exit does not end the test run, and the text is
  // matched against the child's error output.
  EXPECT_EXIT(lib::context_or_exit([]() -> lib::Context { throw std::runtime_error("broken manifest"); }), testing::ExitedWithCode(101),
              "application context failed while it was being created: broken manifest");
}

// The updater text is spliced in just before the closing brace, so it must bring its own leading
// comma or be empty.
std::string manifest_with(const std::string& identifier, const std::string& updater) {
  return R"({"productName":"Lumisoria","version":"1.0.0","identifier":")" + identifier + R"(","description":"",
    "window":{"label":"main","page":"index.html","title":"Lumisoria","width":1,"height":1,"minWidth":1,"minHeight":1,"visible":false})" +
         updater + "}";
}

TEST(Manifest, RefusesAnIdentifierThatIsNoBusName) {
  // A bus name needs a dot between its elements and allows no spaces; this one fails on both
  // counts.
  EXPECT_THROW(lib::parse_manifest(manifest_with("not valid-", R"(,"updater":{"pubkey":"key"})")), std::runtime_error);
}

TEST(Manifest, TakesTheUpdaterKeyAndRefusesAManifestWithoutOne) {
  const auto manifest = lib::parse_manifest(manifest_with("app.x.Y", R"(,"updater":{"pubkey":"key","requireSignedVersion":false})"));
  EXPECT_EQ(manifest.updater.public_key, "key");
  EXPECT_FALSE(manifest.updater.require_signed_version);
  // Leaving the setting out means true, so only an explicit false turns it off.
  EXPECT_TRUE(lib::parse_manifest(manifest_with("app.x.Y", R"(,"updater":{"pubkey":"key"})")).updater.require_signed_version);
  // An absent section, an absent key and an empty key are all refused.
  for (const std::string updater : {"", R"(,"updater":{})", R"(,"updater":{"pubkey":""})"})
    EXPECT_THROW(lib::parse_manifest(manifest_with("app.x.Y", updater)), std::exception) << updater;
}

}  // namespace
