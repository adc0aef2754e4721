/*
 * Downloads one http or https address into memory with libcurl and refuses connections to
 * addresses inside the machine or the local network. fetch runs a transfer whose state lives on
 * its own stack: take_capped receives the body, and open_socket judges each address before a
 * socket exists. What these two noted is read before curl's own result, so that the caller learns
 * the real reason. Downloads share only the set-up flag, under its lock, and the atomic loopback
 * switch.
 */
#include "file/pictures/web.hh"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include "lib/bridge/dispatcher.hh"
#include "lib/capped_body.hh"

namespace file::web {

namespace {

// Read at each connection, so a change also affects later connections of a download already
// running; atomic because downloads may run on other threads.
std::atomic<bool> loopback_allowed{false};

constexpr const char* user_agent = "Lumisoria/1.0.0";

// The process's one HTTP client: libcurl set up once; a set-up that failed is tried again.
struct Client {
  std::mutex lock;
  bool ready = false;
};

Client& shared_client() {
  static Client client;
  return client;
}

error::Result<error::Done> client() {
  Client& shared = shared_client();
  // Held through the set-up, so that two first downloads cannot both run curl_global_init.
  std::lock_guard guard(shared.lock);
  if (shared.ready) return error::Done{};
  const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) return error::Error(curl_easy_strerror(code));
  shared.ready = true;
  return error::Done{};
}

// What the callbacks leave for fetch: curl reports just a failed write or connection, and these
// fields say why.
struct Transfer {
  lib::CappedBody body;
  bool is_refused = false;
};

// A family other than IPv4 or IPv6 gives empty text, which is_refused_address refuses because it
// is no address.
std::string numeric(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  return text;
}

// Every connection, also those after redirects, is checked where its address is known, after
// the name was resolved, so a name that resolves inside the network is refused too.
curl_socket_t open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* transfer = static_cast<Transfer*>(user);
  const bool is_inet = address->family == AF_INET || address->family == AF_INET6;
  if (!is_inet || is_refused_address(numeric(&address->addr), loopback_allowed.load())) {
    // curl may still try the host's next address, but the mark stays, so fetch answers "notPublic"
    // even if that one connects.
    transfer->is_refused = true;
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype, address->protocol);
}

bool in_v4(std::uint32_t address, std::uint32_t network, int bits) {
  const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
  return (address & mask) == (network & mask);
}

bool is_refused_v4(std::uint32_t a, bool is_loopback_allowed) {
  // Loopback is decided before the table, as it is the one IPv4 range that the switch can open.
  if (in_v4(a, 0x7f000000, 8)) return !is_loopback_allowed;
  static constexpr std::pair<std::uint32_t, int> refused[] = {
      {0x00000000, 8},  {0x0a000000, 8},  {0x64400000, 10}, {0xa9fe0000, 16}, {0xac100000, 12}, {0xc0000000, 24},
      {0xc0000200, 24}, {0xc0a80000, 16}, {0xc6120000, 15}, {0xc6336400, 24}, {0xcb007100, 24}, {0xe0000000, 3},
  };
  for (const auto& [network, bits] : refused) {
    if (in_v4(a, network, bits)) return true;
  }
  return false;
}

}  // namespace

bool is_refused_address(const std::string& address, bool is_loopback_allowed) {
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return is_refused_v4(ntohl(v4.s_addr), is_loopback_allowed);
  in6_addr v6{};
  // Text that is neither IPv4 nor IPv6 is refused, so an address that cannot be judged is not
  // reached.
  if (::inet_pton(AF_INET6, address.c_str(), &v6) != 1) return true;
  const std::uint8_t* b = v6.s6_addr;
  static constexpr std::uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(b, mapped, 12) == 0) {
    return is_refused_v4((std::uint32_t{b[12]} << 24) | (std::uint32_t{b[13]} << 16) | (std::uint32_t{b[14]} << 8) | b[15],
                         is_loopback_allowed);
  }
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return !is_loopback_allowed;
  if (IN6_IS_ADDR_UNSPECIFIED(&v6) || IN6_IS_ADDR_V4COMPAT(&v6)) return true;
  // These prefixes do not end on a byte, hence the masks: & 0xfe makes 0xfc and 0xfd match alike,
  // and & 0xc0 compares the top two bits, so fe80 to febf count as one range.
  if ((b[0] & 0xfe) == 0xfc) return true;                                         // unique local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;                         // link-local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return true;                         // site-local
  if (b[0] == 0xff) return true;                                                  // multicast
  if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b) return true;  // NAT64, may reach IPv4 inside
  return false;
}

void allow_loopback_for_tests(bool is_allowed) { loopback_allowed.store(is_allowed); }

error::Result<lib::bridge::Bytes> fetch(const std::string& url, const Limits& limits) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return error::Error("notWeb");
  if (auto ready = client(); !ready) return ready.error();
  CURL* handle = curl_easy_init();
  if (!handle) return error::Error("The HTTP client could not be made.");
  Transfer transfer{{limits.body}};
  // Starts empty, so that text in it afterwards can only be curl's; it must live as long as the
  // handle uses it.
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  // Makes a status of 400 or more a curl error; the status check at the end catches others outside
  // 200 to 299, such as a 304.
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its time-outs, which would be unsound in a process with
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.timeout_ms);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.redirects);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, lib::take_capped);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer.body);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
  const CURLcode code = curl_easy_perform(handle);
  long status = 0;
  // Must come before the clean-up, which frees the handle; after redirects this is the last
  // response's status.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);
  // An oversized body or a refused socket usually makes curl fail too, so these two are tested
  // before `code`, or their short names would be lost in a general message.
  if (transfer.body.is_too_large) return error::Error("tooLarge");
  if (transfer.is_refused) return error::Error("notPublic");
  if (code != CURLE_OK) return error::Error(detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code)));
  if (status < 200 || status > 299) return error::Error("The server answered with status " + std::to_string(status) + ".");
  return std::move(transfer.body.bytes);
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  // Asynchronous because fetch blocks until it is done, up to 20 seconds with the default limits.
  dispatcher.add_async("fetch_url", [](lib::bridge::Call& call) -> lib::bridge::Outcome {
    auto body = fetch(call.args.required<std::string>("url"));
    if (!body) return body.error();
    return std::move(body.value());
  });
}

}  // namespace file::web
