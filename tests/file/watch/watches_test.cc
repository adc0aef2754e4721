#include "file/watch/watches.hh"

#include <gtest/gtest.h>

#include "file/io/scratch.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace {

using lib::bridge::Json;
using namespace file::io::testing;

// A shell with the registry (holding "main") and the watches, and no window: nothing is sent.
class WindowWatches : public ::testing::Test {
protected:
  WindowWatches() : shell(lib::inner(), {}, false) {
    shell.states().manage(std::make_shared<window::documents::Documents>());
    shell.states().manage(watches);
    file::watch::register_commands(dispatcher);
    put(folder / "photo.png", "png");
  }

  int watch_images(const std::string& label) {
    int status = 0;
    const Json args = {{"paths", {folder / "photo.png"}}};
    dispatcher.dispatch(shell, lib::bridge::Request{"watch_images", label, args, {}, {}, {}},
                        [&](lib::bridge::Reply reply) { status = reply.status; });
    return status;
  }

  bool watches_images_of(const std::string& label) {
    std::lock_guard lock(watches->lock);
    const auto found = watches->windows.find(label);
    return found != watches->windows.end() && found->second.images != nullptr;
  }

  bool holds(const std::string& label) {
    std::lock_guard lock(watches->lock);
    return watches->windows.contains(label);
  }

  Scratch folder;
  lib::Shell shell;
  std::shared_ptr<file::watch::Watches> watches = std::make_shared<file::watch::Watches>();
  lib::bridge::Dispatcher dispatcher{[](std::function<void()> task) { task(); }, [](std::function<void()> task) { task(); }};
};

TEST_F(WindowWatches, PicturesAreWatchedOnlyForAWindowTheRegistryHolds) {
  EXPECT_EQ(watch_images("main"), 200);
  EXPECT_TRUE(watches_images_of("main"));

  // The window closes: the registry lets it go, then its watches stop.
  {
    auto& documents = window::documents::of(shell);
    std::lock_guard lock(documents.lock);
    documents.forget("main");
  }
  file::watch::forget(shell, "main");
  EXPECT_FALSE(holds("main"));

  // Requests it sent before it went, and one from a label never made, leave nothing running.
  EXPECT_EQ(watch_images("main"), 200);
  EXPECT_EQ(watch_images("document-7"), 200);
  file::watch::follow(shell, "document-7", folder / "notes.md");
  EXPECT_FALSE(holds("main"));
  EXPECT_FALSE(holds("document-7"));
}

}  // namespace
