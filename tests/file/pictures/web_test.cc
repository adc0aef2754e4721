/*
 * Tests fetching a picture over HTTP against a local server, and the check that tells which
 * addresses are refused. serve() sets up the routes, and outcome() flattens a result into one
 * string (the body, its size, or "failure" with the message), so the tests compare text. The
 * server sits on loopback, which fetch refuses by default; the FetchUrl fixture therefore turns on
 * a global switch and has to turn it off again, because the FetchUrlAddresses tests rely on the
 * default.
 */
#include "file/pictures/web.hh"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/http_server.hh"

namespace {

using test_support::Server;

// The answers every fetch test meets, one per path.
void serve(Server& server) {
  server.route("/ok", {"200 OK", "picture bytes"});
  server.route("/missing", {"404 Not Found", "gone"});
  const auto to = [&](const std::string& path, const std::string& location) {
    server.route(path, {"302 Found", "", true, "Location: " + location + "\r\n"});
  };
  to("/to-ok", "/ok");
  to("/to-ftp", "ftp://127.0.0.1/x");
  to("/to-file", "file:///etc/passwd");
  // This route redirects to itself, so only a limit on the number of redirects ends the fetch.
  to("/loop", "/loop");
  to("/to-private", "http://10.0.0.1/x");
  server.route("/stall", {.stalls = true});
}

std::string outcome(const std::string& url, const file::web::Limits& limits = {}) {
  const auto body = file::web::fetch(url, limits);
  if (!body) return "failure " + body.error().message;
  // Large bodies are given by size alone, which keeps a failed comparison from printing megabytes.
  if (body.value().size() > 1000) return "bytes " + std::to_string(body.value().size());
  return std::string(body.value().begin(), body.value().end());
}

class FetchUrl : public ::testing::Test {
protected:
  void SetUp() override {
    file::web::allow_loopback_for_tests(true);
    serve(server);
  }
  void TearDown() override { file::web::allow_loopback_for_tests(false); }
  Server server;
};

TEST_F(FetchUrl, TakesWebAddressesOnlyAndSaysWhoAsks) {
  EXPECT_EQ(outcome(server.url("/ok")), "picture bytes");
  EXPECT_NE(server.last_request().find("\r\nUser-Agent: Lumisoria/1.0.0\r\n"), std::string::npos) << server.last_request();
  // The upper-case scheme is refused along with the others, so the scheme is matched by exact
  // letters.
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "HTTP://127.0.0.1/ok", "/ok", ""}) {
    EXPECT_EQ(outcome(url), "failure notWeb") << url;
  }
}

TEST_F(FetchUrl, TakesABodyOfExactlyTheCapAndRefusesOneByteMore) {
  // The cap is 50 * 1024 * 1024 = 52428800 bytes, and it is inclusive.
  server.route("/exact", {"200 OK", std::string(52428800, 'x')});
  server.route("/over", {"200 OK", std::string(52428801, 'x')});
  EXPECT_EQ(outcome(server.url("/exact")), "bytes 52428800");
  EXPECT_EQ(outcome(server.url("/over")), "failure tooLarge");
}

TEST_F(FetchUrl, FollowsWebRedirectsOnlyAndOnlyAFew) {
  EXPECT_EQ(outcome(server.url("/to-ok")), "picture bytes");
  EXPECT_NE(outcome(server.url("/to-ftp")).find("failure"), std::string::npos);
  EXPECT_NE(outcome(server.url("/to-file")).find("failure"), std::string::npos);
  EXPECT_NE(outcome(server.url("/loop")).find("failure Maximum"), std::string::npos) << outcome(server.url("/loop"));
  EXPECT_EQ(outcome(server.url("/to-private")), "failure notPublic");
}

TEST_F(FetchUrl, FailsOnAStatusOutsideSuccessAndOnTheTimeOut) {
  EXPECT_EQ(outcome(server.url("/missing")), "failure The requested URL returned error: 404");
  const auto started = std::chrono::steady_clock::now();
  const std::string stalled = outcome(server.url("/stall"), {.timeout_ms = 300});
  EXPECT_NE(stalled.find("failure Operation timed out"), std::string::npos) << stalled;
  // The bound is loose enough for a busy machine, yet below the default of 20 s, so a fetch that
  // ignored the 300 ms limit would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(file::web::Limits{}.timeout_ms, 20000);
}

TEST(FetchUrlAddresses, RefusesLoopbackWithoutTheTestSwitch) {
  Server server;
  serve(server);
  EXPECT_EQ(outcome(server.url("/ok")), "failure notPublic");
  // The host name is refused just like the numeric address.
  EXPECT_EQ(outcome("http://localhost:" + std::to_string(server.port()) + "/ok"), "failure notPublic");
}

TEST(FetchUrlAddresses, TellsAddressesInsideTheNetworkFromPublicOnes) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true},
      {"127.9.9.9", true},
      {"10.1.2.3", true},
      {"172.16.0.1", true},
      {"172.31.255.255", true},
      {"172.32.0.1", false},
      {"192.168.1.1", true},
      {"169.254.169.254", true},
      {"100.64.0.1", true},
      {"0.0.0.0", true},
      {"224.0.0.1", true},
      {"255.255.255.255", true},
      {"8.8.8.8", false},
      {"93.184.216.34", false},
      {"::1", true},
      {"::", true},
      {"fe80::1", true},
      {"fd00::1", true},
      {"ff02::1", true},
      {"::ffff:127.0.0.1", true},
      {"::ffff:10.0.0.1", true},
      {"::ffff:8.8.8.8", false},
      {"2001:4860:4860::8888", false},
      {"not an address", true},
  };
  for (const auto& [address, refused] : cases) EXPECT_EQ(file::web::is_refused_address(address, false), refused) << address;
  EXPECT_FALSE(file::web::is_refused_address("127.0.0.1", true));
  EXPECT_FALSE(file::web::is_refused_address("::1", true));
  EXPECT_TRUE(file::web::is_refused_address("10.0.0.1", true));
}

}  // namespace
