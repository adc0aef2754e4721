/*
 * Runs one blocking GET per call on a fresh libcurl handle and returns the status with the body,
 * leaving it to the caller to judge the status. Client::make sets up libcurl before it hands out a
 * client, and get asks is_allowed before it creates a handle. During a transfer the capped body
 * collects the bytes and passes piece lengths on to the caller's callback.
 */
#include "update/http.hh"

#include <mutex>

#include <curl/curl.h>

#include "lib/capped_body.hh"

namespace update::http {

bool is_test_origin(const std::string& origin) {
  for (const char* host : {"http://127.0.0.1:", "http://[::1]:"}) {
    const std::string prefix = host;
    if (!origin.starts_with(prefix) || origin.size() == prefix.size() || origin.size() > prefix.size() + 5) continue;
    if (origin.find_first_not_of("0123456789", prefix.size()) == std::string::npos) return true;
  }
  return false;
}

error::Result<std::shared_ptr<Client>> Client::make(std::string user_agent) {
  static std::once_flag once;
  // Kept static beside the flag, so a failed set-up is reported to later callers too, not just the
  // first.
  static CURLcode code = CURLE_OK;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (code != CURLE_OK) return error::Error(curl_easy_strerror(code));
  return std::shared_ptr<Client>(new Client(std::move(user_agent)));
}

bool Client::is_allowed(const std::string& url) const {
  if (url.starts_with("https://")) return url.size() > 8;
  // The added slash ends the port: an origin on port 80 must not match an address on port 8080.
  return !test_origin_.empty() && url.starts_with(test_origin_ + "/");
}

error::Result<Answer> Client::get(const std::string& url, const Limits& limits, const Piece& piece) const {
  if (!is_allowed(url)) return error::Error("not an https address: " + url);
  CURL* handle = curl_easy_init();
  if (!handle) return error::Error("the HTTP client could not be made");
  lib::CappedBody body{limits.body};
  if (piece) {
    body.on_piece = [handle, &piece](std::size_t length) {
      // libcurl gives -1 when the length was not announced, which becomes an empty optional.
      curl_off_t total = -1;
      curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
      piece(length, total >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total)) : std::nullopt);
    };
  }
  char detail[CURL_ERROR_SIZE] = {};
  // Plain http only for the test origin, and never after a redirect.
  const char* protocols = test_origin_.empty() ? "https" : "http,https";
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe with several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.timeout_ms);
  if (limits.stall_seconds > 0) {
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
  }
  curl_easy_setopt(handle, CURLOPT_USERAGENT, user_agent_.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, lib::take_capped);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);
  // Asked before the curl code, so that an oversized body gets its own text whatever libcurl
  // reports.
  if (body.is_too_large) return error::Error(too_large);
  if (code != CURLE_OK) return error::Error(detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code)));
  return Answer{status, std::move(body.bytes)};
}

}  // namespace update::http
