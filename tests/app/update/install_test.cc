/*
 * Runs the self-update from the release request to the installation, against a local HTTP server
 * and an installer that installs nothing. Updating holds the signing key, the server, the
 * installer and the list of progress reports, and its runner() wires them into a Runner. Two
 * gates, one where the updater is made and one inside the installer, let a test stop a run at a
 * known point. The tests then check the order of the reports, the step between them, the messages
 * on stderr and that only one run goes on at a time.
 */
#include "app/update/install.hh"

#include <algorithm>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/http_server.hh"
#include "update/signing.hh"

namespace {

using app::update::install::Runner;
using Json = lib::bridge::Json;

// Installs nothing; it can hold the run at the installation until released.
class FakeInstaller : public update::Installer {
public:
  error::Result<error::Done> install(const std::string&) override {
    std::unique_lock guard(lock);
    is_installing = true;
    changed.notify_all();
    // The wait gives up the lock, so a test can take it to see is_installing and set is_released.
    // As is_released starts out true, a run passes straight through unless a test closes it first.
    changed.wait(guard, [this] { return is_released; });
    ++installs;
    return error::Done{};
  }
  std::mutex lock;
  std::condition_variable changed;
  bool is_installing = false;
  bool is_released = true;
  int installs = 0;
};

// Members are initialised in the order they stand: the signer needs the folder's path, so the
// folder comes first.
struct Updating {
  update_test::TempFolder folder;
  update_test::Signer signer{folder.path() / "vendor"};
  test_support::Server server;
  std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
  std::mutex lock;
  std::vector<Json> told;
  int made = 0;
  // Holds a run where its updater is made, before anything is reported.
  std::mutex gate;
  std::condition_variable gate_changed;
  bool is_making = false;
  bool is_open = true;

  // The Runner's callbacks point back into this object, so it has to outlive the Runner; the tests
  // declare it first for that reason.
  Runner runner(std::optional<std::string> kind = "deb") {
    return Runner(
        std::move(kind), server.origin() + "/api/releases",
        [this](const std::string& endpoint) {
          {
            // The inner block frees the gate before the client and the updater are built.
            std::unique_lock guard(gate);
            ++made;
            is_making = true;
            gate_changed.notify_all();
            gate_changed.wait(guard, [this] { return is_open; });
          }
          auto client = update::http::Client::make("Lumisoria/1.0.0").value();
          // Plain http is refused by default, so the loopback server has to be allowed by name.
          client->allow_test_origin(server.origin());
          update::UpdaterParts parts{{signer.public_key(), true}, "1.0.0", update::Target::of_build("deb"), client, installer};
          return update::Updater::make(endpoint, std::move(parts));
        },
        [this](const Json& progress) {
          // A run may report from another thread than the one the test is on.
          std::lock_guard guard(lock);
          told.push_back(progress);
        });
  }

  // Signs the package together with its version and serves both. Without a length the reports
  // cannot name a total.
  void offer(const std::string& package, bool has_length = true) {
    server.route("/api/releases/update/deb", {"200 OK", R"({"version":"1.0.1","url":")" + server.origin() + R"(/p.deb","signature":")" +
                                                            signer.sign(package, "version:1.0.1") + R"("})"});
    server.route("/p.deb", {"200 OK", package, has_length});
  }
};

std::vector<std::string> states(const std::vector<Json>& told) {
  std::vector<std::string> out;
  for (const auto& each : told) out.push_back(each["state"].get<std::string>());
  return out;
}

TEST(UpdateApp, ReportsDownloadingInStepsThenInstallingThenReady) {
  struct Case {
    std::size_t size;
    bool has_length;
    std::uint64_t step;
  };
  // With a known size the step is one percent, 3000000 / 100 = 30000; without one it is a fixed
  // 1048576 bytes.
  for (const Case each : {Case{3000000, true, 30000}, Case{3500000, false, 1048576}}) {
    Updating at;
    at.offer(std::string(each.size, 'p'), each.has_length);
    Runner runner = at.runner();
    runner.update_app();
    const auto& told = at.told;
    // Stops here when reports are missing, as the code below reads the first one and the last two.
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told.front().dump(), R"({"state":"downloading","version":"1.0.1","received":0,"total":null})");
    std::uint64_t last = 0;
    // Skips the opening report and the closing "installing" and "ready", which leaves the download
    // steps.
    for (std::size_t i = 1; i + 2 < told.size(); ++i) {
      ASSERT_EQ(told[i]["state"], "downloading");
      const auto received = told[i]["received"].get<std::uint64_t>();
      EXPECT_GE(received - last, each.step) << "report " << i;
      EXPECT_LE(received, each.size);
      last = received;
      if (each.has_length) EXPECT_EQ(told[i]["total"], each.size);
      else EXPECT_TRUE(told[i]["total"].is_null());
    }
    // One opening report, at most 100 steps of one percent, then "installing" and "ready" make
    // 103.
    EXPECT_LE(told.size(), 103u);
    EXPECT_EQ(told[told.size() - 2].dump(), R"({"state":"installing","version":"1.0.1"})");
    EXPECT_EQ(told.back().dump(), R"({"state":"ready","version":"1.0.1"})");
    EXPECT_EQ(runner.progress(), told.back());

    runner.update_app();
    EXPECT_EQ(at.told.size(), told.size()) << "ready holds until the relaunch";
    EXPECT_EQ(at.installer->installs, 1);
  }
}

TEST(UpdateApp, AFailureIsReportedWithTheVersionFoundSoFar) {
  Updating at;
  testing::internal::CaptureStderr();
  Runner plain = at.runner(std::nullopt);
  EXPECT_FALSE(plain.can_update());
  plain.update_app();
  at.server.route("/api/releases/update/deb", {"204 No Content", ""});
  Runner runner = at.runner();
  runner.update_app();
  at.offer("package");
  // The signature offered is still that of "package", so the download succeeds and the check of
  // the signature fails.
  at.server.route("/p.deb", {"200 OK", "another package"});
  runner.update_app();
  const std::string said = testing::internal::GetCapturedStderr();
  auto seen = states(at.told);
  // Equal neighbours are merged because the number of download reports is not what matters here.
  // The first two failures therefore show as one.
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"failed", "downloading", "failed"}));
  EXPECT_EQ(at.told.front()["state"], "failed");
  EXPECT_TRUE(at.told[0]["version"].is_null());
  EXPECT_TRUE(at.told[1]["version"].is_null());
  // Reports 0 and 1 are the two early failures. Report 3 belongs to the third run, which had
  // already learnt the version.
  EXPECT_EQ(at.told[3]["version"], "1.0.1");
  EXPECT_NE(said.find("update: this build does not update itself\n"), std::string::npos);
  EXPECT_NE(said.find("update: no newer version\n"), std::string::npos);
  EXPECT_NE(said.find("update: the signature does not match the package\n"), std::string::npos);
  EXPECT_EQ(at.installer->installs, 0);
}

TEST(UpdateApp, ASecondUpdateIsRefusedBeforeTheFirstReportsAndWhileItInstalls) {
  Updating at;
  at.offer("package");
  Runner runner = at.runner();
  // Both gates are closed before the thread starts, so the first run is sure to stop at each.
  at.is_open = false;
  at.installer->is_released = false;
  std::thread first([&runner] { runner.update_app(); });
  {
    std::unique_lock guard(at.gate);
    ASSERT_TRUE(at.gate_changed.wait_for(guard, std::chrono::seconds(60), [&] { return at.is_making; }));
  }
  EXPECT_FALSE(runner.is_busy()) << "nothing reported yet";
  // Called while is_busy() is still false, so the refusal must rest on more than the reported
  // state. A call let through would wait at the gate that only this thread opens.
  runner.update_app();
  {
    std::lock_guard guard(at.gate);
    at.is_open = true;
  }
  at.gate_changed.notify_all();
  {
    std::unique_lock guard(at.installer->lock);
    ASSERT_TRUE(at.installer->changed.wait_for(guard, std::chrono::seconds(60), [&] { return at.installer->is_installing; }));
  }
  EXPECT_TRUE(runner.is_busy());
  runner.update_app();
  {
    std::lock_guard guard(at.installer->lock);
    at.installer->is_released = true;
  }
  at.installer->changed.notify_all();
  // Once the thread has ended, the counters and reports can be read without their locks.
  first.join();
  EXPECT_EQ(at.made, 1) << "neither second request made an updater";
  auto seen = states(at.told);
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"downloading", "installing", "ready"}));
}

TEST(UpdateApp, ProgressStepIsAPercentOfTheTotalAndNeverZero) {
  using app::update::install::step_of;
  EXPECT_EQ(step_of(50000000), 500000u);
  // One percent of 50 bytes would round down to 0, so it is raised to 1.
  EXPECT_EQ(step_of(50), 1u);
  EXPECT_EQ(step_of(std::nullopt), 1048576u);
}

}  // namespace
