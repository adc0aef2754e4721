/*
 * Checks how the program learns of a newer release: reading the answer, comparing versions,
 * announcing changes and timing the checks. Checking joins a Checker to a loopback server and
 * collects its events, so a test sets an answer, runs a check and looks at both the result and
 * what was announced. Other tests give the Checker a fetch function that fails, or drive schedule
 * with a sleep that returns at once. The last ones cover the manifest's updater settings, the
 * address of the release notes and which origins the client may reach.
 */
#include "app/update/update.hh"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/context.hh"
#include "update/minisign.hh"
#include "support/http_server.hh"

namespace {

using app::update::Checker;
using app::update::Found;
using Json = lib::bridge::Json;

// A checker whose endpoint is a loopback test server, with the events it announces.
struct Checking {
  // The server must come first: the client's initialiser already asks for its origin. The
  // checker's callbacks use the client and the list through this object, so both stand before it.
  test_support::Server server;
  std::shared_ptr<update::http::Client> client = [this] {
    auto made = update::http::Client::make("Lumisoria/1.0.0");
    made.value()->allow_test_origin(server.origin());
    return made.value();
  }();
  std::vector<Json> told;
  Checker checker{[this] { return client->get(server.origin() + "/api/releases/latest", update::http::Limits{}); },
                  [this](const Json& each) { told.push_back(each); }};

  Found answer(const std::string& body, const std::string& status = "200 OK") {
    server.route("/api/releases/latest", {status, body});
    // The false passed here is what comes back as "isAsked" in the event.
    return checker.check(false);
  }
};

std::string release(const std::string& version, const std::string& date = "2026-12-01T10:00:00Z") {
  return R"({"version":")" + version + R"(","releasedAt":")" + date + R"(","notes":"extra keys are ignored"})";
}

TEST(ReleaseCheck, AnnouncesEachChangeOfTheNewerReleaseOnce) {
  Checking at;
  EXPECT_EQ(at.answer(release("1.0.1")), Found::newer);
  EXPECT_EQ(at.answer(release("1.0.1")), Found::newer);
  // The second check still answers newer, but the same release is not announced again.
  ASSERT_EQ(at.told.size(), 1u);
  EXPECT_EQ(at.told[0].dump(), R"({"release":{"version":"1.0.1","releasedAt":"2026-12-01T10:00:00Z"},"isAsked":false})");
  EXPECT_NE(at.server.last_request().find("User-Agent: Lumisoria/1.0.0\r\n"), std::string::npos);

  EXPECT_EQ(at.answer(release("1.0.1", "2026-12-02T10:00:00Z")), Found::newer);
  EXPECT_EQ(at.told.size(), 2u) << "another date counts as a change";

  // Version 1.0.0 is the running one. The release announced before no longer holds, so an event
  // with a null release withdraws it.
  EXPECT_EQ(at.answer(release("1.0.0")), Found::latest);
  ASSERT_EQ(at.told.size(), 3u);
  EXPECT_TRUE(at.told[2]["release"].is_null());
  EXPECT_EQ(at.checker.new_version(), std::nullopt);
}

TEST(ReleaseCheck, AnswersThatAreNotAReleaseAreUnreachableAndChangeNothing) {
  Checking at;
  ASSERT_EQ(at.answer(release("1.0.1")), Found::newer);
  // Versions need exactly three plain numbers that fit in 32 bits; 4294967296 is one too many. A
  // missing date, a repeated key, an empty body or a status such as 404 also spoils the answer.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {release("1.0"), "200 OK"},
      {release("1.0.0.1"), "200 OK"},
      {release("1.1.0-beta"), "200 OK"},
      {release("v1.1.0"), "200 OK"},
      {release("1.4294967296.0"), "200 OK"},
      {R"({"version":"1.2.0"})", "200 OK"},
      {R"({"version":"1.2.0","releasedAt":"x","version":"1.3.0"})", "200 OK"},
      {"", "200 OK"},
      {"", "204 No Content"},
      {release("1.2.0"), "404 Not Found"},
  };
  for (const auto& [body, status] : answers) EXPECT_EQ(at.answer(body, status), Found::unreachable) << status << " " << body;
  EXPECT_EQ(at.told.size(), 1u);
  // The release found earlier survives all these failures, so a passing fault of the server does
  // not take the notice away.
  EXPECT_EQ(at.checker.new_version()->version, "1.0.1");
  // A leading plus is accepted, unlike the leading v above.
  EXPECT_EQ(at.answer(release("+1.0.2")), Found::newer);
}

TEST(ReleaseCheck, NoServerIsUnreachable) {
  Checker checker([] { return error::Result<update::http::Answer>(error::Error("refused")); }, [](const Json&) {});
  EXPECT_EQ(checker.check(true), Found::unreachable);
}

TEST(ReleaseCheck, VersionsCompareByTheirNumbers) {
  // Compared as text, "10.0.0" would sort before "9.9.9" and "1.0.10" before "1.0.9". The same
  // version is not newer.
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"10.0.0", "9.9.9", true}, {"1.0.10", "1.0.9", true}, {"+1.0.1", "1.0.0", true},
      {"1.0.0", "1.0.0", false}, {"0.9.9", "1.0.0", false}, {"4294967295.0.0", "1.0.0", true},
  };
  for (const auto& [version, current, is_newer] : cases) {
    EXPECT_EQ(app::update::newer({version, "d"}, current).has_value(), is_newer) << version << " over " << current;
  }
}

// The result tells the caller whether to start a check now: nothing means no, and a value means
// yes, with the bool saying whether it counts as asked for by the user.
TEST(ReleaseCheck, TheAutomaticSettingStartsACheckOnlyWhereItShould) {
  Checker checker([] { return error::Result<update::http::Answer>(error::Error("none")); }, [](const Json&) {});
  EXPECT_EQ(checker.set_update_check(true), std::nullopt) << "before the first wait the thread checks";
  EXPECT_EQ(checker.set_update_check(true), std::nullopt) << "on while on";
  EXPECT_EQ(checker.set_update_check(false), std::nullopt);
  EXPECT_EQ(checker.set_update_check(true), std::optional<bool>(true)) << "switched on after off counts as asked";

  Checker started([] { return error::Result<update::http::Answer>(error::Error("none")); }, [](const Json&) {});
  started.mark_started();
  // The first wait is over, so the thread will not pick this up by itself soon; a check starts now
  // but does not count as asked for.
  EXPECT_EQ(started.set_update_check(true), std::optional<bool>(false)) << "first word after the first wait";
}

TEST(UpdateThread, WaitsTenSecondsThenChecksDailyOrAnHourAfterAnUnreachableCheck) {
  Checker checker([] { return error::Result<update::http::Answer>(error::Error("none")); }, [](const Json&) {});
  std::vector<long> sleeps;
  std::vector<Found> results = {Found::unreachable, Found::latest, Found::newer};
  std::size_t checks = 0;
  const auto sleep = [&](std::chrono::seconds wait) {
    sleeps.push_back(static_cast<long>(wait.count()));
    // The setting arrives during the first wait, so the thread makes the first check itself.
    if (sleeps.size() == 1) checker.set_update_check(true);
    // Returning false ends the schedule. Stopping at the fourth wait allows three checks, as many
    // as there are results.
    return sleeps.size() < 4;
  };
  app::update::schedule(checker, sleep, [&] { return results[checks++]; });
  // 10 s before the first check, 3600 s after the unreachable one, then 86400 s after latest and
  // again after newer.
  EXPECT_EQ(sleeps, (std::vector<long>{10, 3600, 86400, 86400}));
  EXPECT_EQ(checks, 3u);

  Checker off([] { return error::Result<update::http::Answer>(error::Error("none")); }, [](const Json&) {});
  sleeps.clear();
  checks = 0;
  app::update::schedule(
      off,
      [&](std::chrono::seconds wait) {
        sleeps.push_back(static_cast<long>(wait.count()));
        return sleeps.size() < 3;
      },
      [&] { return results[checks++]; });
  // With the setting never switched on, the loop keeps its daily wait but makes no check.
  EXPECT_EQ(sleeps, (std::vector<long>{10, 86400, 86400}));
  EXPECT_EQ(checks, 0u);
}

TEST(UpdaterSettings, TheManifestCarriesAMinisignKeyAndAsksForSignedVersions) {
  const auto context = lib::build_on_own_thread(lib::inner);
  ASSERT_TRUE(context);
  const auto settings = app::update::Updater::of(context->manifest);
  EXPECT_EQ(settings.public_key.size(), 152u);
  EXPECT_TRUE(update::minisign::read_key(settings.public_key));
  EXPECT_TRUE(settings.require_signed_version);
}

TEST(ReleaseNotes, OnlyGermanAndJapaneseHaveAPageOfTheirOwn) {
  const std::string notes = "https://lumisoria.app/releases";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"de", "https://lumisoria.app/de/releases"},
      {"ja", "https://lumisoria.app/ja/releases"},
      {"en", notes},
      {"fr", notes},
      {"DE", notes},
      {"", notes},
  };
  // The language code must match exactly: "DE" gets the common page, just as an unlisted language
  // does.
  for (const auto& [language, page] : cases) EXPECT_EQ(app::update::releases_page(notes, language), page) << language;
}

TEST(UpdateClient, ReachesOnlyHttpsAndTheTestOrigin) {
  auto client = update::http::Client::make("Lumisoria/1.0.0").value();
  EXPECT_TRUE(client->is_allowed("https://lumisoria.app/api/releases/latest"));
  EXPECT_FALSE(client->is_allowed("http://127.0.0.1:8080/api/releases/latest"));
  client->allow_test_origin("http://127.0.0.1:8080");
  EXPECT_TRUE(client->is_allowed("http://127.0.0.1:8080/api/releases/latest"));
  EXPECT_FALSE(client->is_allowed("http://127.0.0.1:8081/x"));
  // This address begins with the allowed origin's text but names another host, so comparing the
  // beginning alone would let it through.
  EXPECT_FALSE(client->is_allowed("http://127.0.0.1:8080.example.com/x"));
  for (const char* origin : {"http://127.0.0.1:8080", "http://[::1]:9"}) EXPECT_TRUE(update::http::is_test_origin(origin)) << origin;
  // A test origin needs plain http, a loopback address and a port, with nothing after it; each of
  // these breaks one of those conditions.
  for (const char* origin : {"http://example.com:80", "https://127.0.0.1:1", "http://127.0.0.1:", "http://127.0.0.1:80/x"}) {
    EXPECT_FALSE(update::http::is_test_origin(origin)) << origin;
  }
}

}  // namespace
