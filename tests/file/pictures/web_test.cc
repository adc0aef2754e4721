#include "file/pictures/web.hh"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A loopback HTTP server with one answer per path, each connection on a thread of its own.
class Server {
public:
  Server() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    accepting_ = std::thread([this] {
      for (;;) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0 || stopping_) {
          if (connection >= 0) ::close(connection);
          return;
        }
        answering_.emplace_back([this, connection] { answer(connection); });
      }
    });
  }
  ~Server() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    accepting_.join();
    for (auto& each : answering_) each.join();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

private:
  static void send_all(int connection, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t count = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) return;
      sent += static_cast<std::size_t>(count);
    }
  }
  static void reply(int connection, const std::string& status, const std::string& headers, const std::string& body) {
    send_all(connection, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                             headers + "\r\n" + body);
  }
  void answer(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
      if (count <= 0) break;
      request.append(buffer, static_cast<std::size_t>(count));
    }
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    if (path == "/ok") reply(connection, "200 OK", "", "picture bytes");
    else if (path == "/agent") {
      const auto from = request.find("User-Agent: ") + 12;
      reply(connection, "200 OK", "", request.substr(from, request.find("\r\n", from) - from));
    } else if (path == "/exact" || path == "/over") {
      reply(connection, "200 OK", "", std::string(52428800 + (path == "/over" ? 1 : 0), 'x'));
    } else if (path == "/missing") reply(connection, "404 Not Found", "", "gone");
    else if (path == "/to-ok") reply(connection, "302 Found", "Location: /ok\r\n", "");
    else if (path == "/to-ftp") reply(connection, "302 Found", "Location: ftp://127.0.0.1/x\r\n", "");
    else if (path == "/to-file") reply(connection, "302 Found", "Location: file:///etc/passwd\r\n", "");
    else if (path == "/loop") reply(connection, "302 Found", "Location: /loop\r\n", "");
    else if (path == "/to-private") reply(connection, "302 Found", "Location: http://10.0.0.1/x\r\n", "");
    else if (path == "/stall") {
      while (!stopping_ && ::recv(connection, buffer, sizeof buffer, 0) > 0) {}
    }
    ::close(connection);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accepting_;
  std::vector<std::thread> answering_;
};

std::string outcome(const std::string& url, const file::web::Limits& limits = {}) {
  const auto body = file::web::fetch(url, limits);
  if (!body) return "failure " + body.error().message;
  if (body.value().size() > 1000) return "bytes " + std::to_string(body.value().size());
  return std::string(body.value().begin(), body.value().end());
}

class FetchUrl : public ::testing::Test {
protected:
  void SetUp() override { file::web::allow_loopback_for_tests(true); }
  void TearDown() override { file::web::allow_loopback_for_tests(false); }
  Server server;
};

TEST_F(FetchUrl, TakesWebAddressesOnlyAndSaysWhoAsks) {
  EXPECT_EQ(outcome(server.url("/ok")), "picture bytes");
  EXPECT_EQ(outcome(server.url("/agent")), "Lumisoria/1.0.0");
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "HTTP://127.0.0.1/ok", "/ok", ""}) {
    EXPECT_EQ(outcome(url), "failure notWeb") << url;
  }
}

TEST_F(FetchUrl, TakesABodyOfExactlyTheCapAndRefusesOneByteMore) {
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
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(file::web::Limits{}.timeout_ms, 20000);
}

TEST(FetchUrlAddresses, RefusesLoopbackWithoutTheTestSwitch) {
  Server server;
  EXPECT_EQ(outcome(server.url("/ok")), "failure notPublic");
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
