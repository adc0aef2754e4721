#include "file/watch/watch.hh"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "file/io/scratch.hh"

namespace {

namespace fs = std::filesystem;
using lib::bridge::Json;
using namespace file::io::testing;
using Clock = std::chrono::steady_clock;

// Collects the events a watch sends, with the moment each arrived.
class Received {
public:
  file::watch::Send send() {
    return [this](const std::string& event, const Json& payload) {
      std::lock_guard lock(mutex_);
      events_.push_back({event, payload, Clock::now()});
      arrived_.notify_all();
    };
  }
  struct Event {
    std::string name;
    Json payload;
    Clock::time_point at;
  };
  /// Waits for the count of events to reach `count`; the events so far.
  std::vector<Event> wait_for(std::size_t count, std::chrono::milliseconds most = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, most, [&] { return events_.size() >= count; });
    return events_;
  }
  std::vector<Event> now() {
    std::lock_guard lock(mutex_);
    return events_;
  }

private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
};

// No further event can still be settling once well past the quiet period. Only the tests that
// prove that nothing is sent wait like this; under load they can miss an event, never invent one.
void let_settle() { std::this_thread::sleep_for(file::watch::quiet * 3); }

// A document in a fresh folder, watched.
struct Watched {
  Scratch folder;
  Received received;
  std::unique_ptr<file::watch::Watch> watch;
  std::string path;

  explicit Watched(const std::string& name) : path(folder / name) {
    put(path, "old");
    watch = file::watch::watch(path, received.send());
  }
};

TEST(IsNamed, ComparesNamesWithFullLowerCasing) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"Notes.MD", "notes.md", true},
      {"ÄRGER.md", "ärger.md", true},
      {"\u0130stanbul.md", "i\u0307stanbul.md", true},  // İ lower-cases to i and a combining dot
      {"ΟΔΟΣ.md", "Οδος.md", true},
      {"caf\xe9.MD", "CAF\xe9.md", true},  // bad bytes compare as U+FFFD
      {"notes.md", "notes.md~", false},
      {"", "notes.md", false},
  };
  for (const auto& each : cases) EXPECT_EQ(file::watch::is_named(each.a, each.b), each.same) << each.a << " / " << each.b;
}

TEST(Place, IsTheFolderAndNameOrTheBundleAndItsText) {
  Scratch folder;
  put(folder / "notes.md", "");
  fs::create_directory(folder / "T.textbundle");
  put(folder / "T.textbundle/text.markdown", "");
  const std::string root = fs::canonical(folder.root()).string();
  const auto file = file::watch::place(folder / "notes.md");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->folder, root);
  EXPECT_EQ(file->name, "notes.md");
  const auto bundle = file::watch::place(folder / "T.textbundle");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->folder, root + "/T.textbundle");
  EXPECT_EQ(bundle->name, "text.markdown");
  EXPECT_FALSE(file::watch::place(folder / "missing.md"));
}

TEST(DocumentWatch, AnAtomicReplaceGivesOneEventAfterTheQuietPeriod) {
  Scratch folder;
  put(folder / "notes.md", "old");
  Received received;
  const auto watch = file::watch::watch(folder / "notes.md", received.send());
  ASSERT_TRUE(watch);
  put(folder / "other.md", "a neighbour");  // other files send nothing
  put(folder / "notes.md.tmp", "new");
  const auto renamed = Clock::now();
  fs::rename(folder / "notes.md.tmp", folder / "notes.md");
  const auto events = received.wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "file-changed");
  EXPECT_EQ(events[0].payload, Json(folder / "notes.md"));
  EXPECT_GE(events[0].at - renamed, file::watch::quiet);
  let_settle();
  EXPECT_EQ(received.now().size(), 1u);
}

// How bursts settle is proven on a script (settle_test.cc); on inotify only what load cannot
// change: reading sends nothing, and a burst of writes is seen.
TEST(DocumentWatch, ABurstOfWritesGivesAnEventAndReadingGivesNone) {
  Watched notes("notes.md");
  ASSERT_TRUE(notes.watch);
  (void)slurp(notes.path);
  let_settle();
  EXPECT_TRUE(notes.received.now().empty()) << "reading changes nothing";
  for (int write = 0; write < 20; ++write) put(notes.path, "version " + std::to_string(write));
  const auto events = notes.received.wait_for(1);
  ASSERT_GE(events.size(), 1u);
  EXPECT_EQ(events[0].payload, Json(notes.path));
}

TEST(DocumentWatch, MatchesTheNameWhateverItsCase) {
  Watched notes("Notes.MD");
  ASSERT_TRUE(notes.watch);
  put(notes.folder / "notes.md", "another program's spelling");
  const auto events = notes.received.wait_for(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, Json(notes.path));
}

TEST(DocumentWatch, ABundleIsWatchedForItsTextOnly) {
  Scratch folder;
  fs::create_directories(folder / "T.textbundle/assets");
  put(folder / "T.textbundle/text.md", "text");
  Received received;
  const auto watch = file::watch::watch(folder / "T.textbundle", received.send());
  ASSERT_TRUE(watch);
  put(folder / "T.textbundle/assets/photo.png", "png");
  put(folder / "T.textbundle/info.json", "{}");
  let_settle();
  EXPECT_TRUE(received.now().empty());
  put(folder / "T.textbundle/text.md", "changed");
  EXPECT_EQ(received.wait_for(1).size(), 1u);
}

TEST(DocumentWatch, ADroppedWatchSendsNothingForItsSettlingBurst) {
  Watched notes("notes.md");
  ASSERT_TRUE(notes.watch);
  put(notes.path, "new");
  notes.watch.reset();
  let_settle();
  EXPECT_TRUE(notes.received.now().empty());
  EXPECT_FALSE(file::watch::watch(notes.folder / "missing.md", notes.received.send())) << "nothing to watch";
}

// Changes close together arrive as one event (settle_test.cc); under load they may come as two,
// so only what every event holds is asserted here.
TEST(ImagesWatch, ChangedPicturesAreSentSortedByEveryLinkAndOthersNever) {
  Scratch folder;
  fs::create_directories(folder / "pics");
  for (const char* name : {"b.png", "a.png", "c.png"}) put(folder / ("pics/" + std::string(name)), "old");
  const std::string a = folder / "pics/a.png";
  const std::string b = folder / "pics/b.png";
  const std::string other_a = folder / "pics/../pics/A.PNG";  // the same file, linked another way
  Received received;
  const auto watch = file::watch::watch_images({b, a, other_a, folder / "gone/x.png"}, received.send());
  ASSERT_TRUE(watch);
  put(folder / "pics/c.png", "not watched");
  put(b, "new");
  put(a, "new");
  std::set<std::string> sent;
  for (std::size_t count = 1; sent.size() < 3 && count <= 3; ++count) {
    const auto events = received.wait_for(count);
    if (events.size() < count) break;
    const auto& event = events[count - 1];
    EXPECT_EQ(event.name, "images-changed");
    const auto paths = event.payload.get<std::vector<std::string>>();
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end())) << event.payload.dump();
    sent.insert(paths.begin(), paths.end());
  }
  EXPECT_EQ(sent, (std::set<std::string>{other_a, a, b}));
  EXPECT_FALSE(file::watch::watch_images({folder / "gone/x.png"}, received.send()));
}

}  // namespace
