// A loopback HTTP server for the tests of what the program fetches: one answer per path, each
// connection on a thread of its own, the last request's headers kept.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

/// One answer; without a length the body ends when the connection closes. `headers` are extra
/// lines, each ending in CR LF; a stalling answer sends nothing until the client gives up.
struct Route {
  std::string status = "200 OK";
  std::string body{};
  bool has_length = true;
  std::string headers{};
  bool stalls = false;
};

// The constructor leaves the server listening, so its address can be used at once. One thread
// accepts and starts a thread for each connection. lock_ guards routes_, last_ and the growth of
// answering_; stopping_ is atomic because the threads read it without the lock.
class Server {
public:
  Server() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so the system picks a free one and getsockname reads it back; tests
    // running side by side do not collide.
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
        std::lock_guard guard(lock_);
        answering_.emplace_back([this, connection] { answer(connection); });
      }
    });
  }
  ~Server() {
    // Set before the shutdown that wakes the blocked accept, so that the accepting thread finds it
    // set and returns.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    // Joined first, so that answering_ no longer grows while it is walked.
    accepting_.join();
    std::lock_guard guard(lock_);
    for (auto& each : answering_) each.join();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return origin() + path; }
  int port() const { return port_; }
  void route(const std::string& path, Route route) {
    std::lock_guard guard(lock_);
    routes_[path] = std::move(route);
  }
  std::string last_request() {
    std::lock_guard guard(lock_);
    return last_;
  }

private:
  static void send_all(int connection, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed client
      // into an error instead of a SIGPIPE that would end the test program.
      const ssize_t count = ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) return;
      sent += static_cast<std::size_t>(count);
    }
  }
  void answer(int connection) {
    std::string request;
    char buffer[4096];
    // Headers can arrive in pieces; the blank line marks their end.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
      if (count <= 0) break;
      request.append(buffer, static_cast<std::size_t>(count));
    }
    // Counts on a GET, whose path starts at character 4: in "GET /update HTTP/1.1" the next space
    // is at 11, so 7 characters are taken.
    const std::string path = request.size() > 4 ? request.substr(4, request.find(' ', 4) - 4) : "";
    Route route{"404 Not Found", "", true};
    {
      std::lock_guard guard(lock_);
      last_ = request;
      // Copied, so that the lock is not held while the answer is sent.
      if (const auto found = routes_.find(path); found != routes_.end()) route = found->second;
    }
    if (route.stalls) {
      // Reads and drops what comes until the client closes its side.
      while (!stopping_ && ::recv(connection, buffer, sizeof buffer, 0) > 0) {}
      ::close(connection);
      return;
    }
    std::string head = "HTTP/1.1 " + route.status + "\r\nConnection: close\r\n" + route.headers;
    if (route.has_length) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    send_all(connection, head + "\r\n" + route.body);
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accepting_;
  std::mutex lock_;
  std::vector<std::thread> answering_;
  std::map<std::string, Route> routes_;
  std::string last_;
};

}  // namespace test_support
