/*
 * Splits minisign text into lines, decodes the base64 ones and checks them with libsodium. A
 * signature passes verify when its layout, its key number, the signature over the package and the
 * global signature over the trusted comment all hold, tested in that order. Only then is the
 * comment returned, so signed_version should be given the result of verify, not text read straight
 * from a signature.
 */
#include "update/minisign.hh"

#include <cstring>
#include <optional>
#include <sstream>

#include <sodium.h>

namespace update::minisign {

namespace {

std::optional<std::vector<std::uint8_t>> from_base64(const std::string& text) {
  // Room for the largest decoding, rounded up: 56 characters give 45 bytes of space for 42 decoded
  // ones. The real length is set afterwards.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // With no end pointer given, libsodium fails on characters left over after the base64 instead of
  // stopping there quietly.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string trimmed(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(trimmed(line));
  return lines;
}

// A file's text given as it stands or as base64 of it.
std::string file_text(const std::string& given, const char* first_words) {
  // Text that neither starts with these words nor decodes is returned unchanged, and the caller's
  // own checks then refuse it.
  if (given.starts_with(first_words)) return given;
  const auto decoded = from_base64(trimmed(given));
  if (!decoded) return given;
  return std::string(decoded->begin(), decoded->end());
}

bool ready() {
  // A static local, so sodium_init runs once even with several threads; it returns 1 when already
  // initialised, which also counts as ready.
  static const bool is_ready = sodium_init() >= 0;
  return is_ready;
}

}  // namespace

error::Result<PublicKey> read_key(const std::string& text) {
  const std::string file = file_text(text, "untrusted comment:");
  const auto lines = lines_of(file);
  std::string line = lines.empty() ? std::string() : lines.front();
  if (line.starts_with("untrusted comment:")) line = lines.size() > 1 ? lines[1] : std::string();
  const auto bytes = from_base64(line);
  // 42 bytes are the two algorithm letters, 8 of key number and 32 of key, which is why the copies
  // below start at 2 and 10.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return error::Error("the public key is not a minisign key");
  PublicKey key;
  std::memcpy(key.id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

error::Result<std::string> verify(const std::vector<std::uint8_t>& bytes, const std::string& signature, const PublicKey& key) {
  if (!ready()) return error::Error("the signature library could not start");
  const auto lines = lines_of(file_text(signature, "untrusted comment:"));
  constexpr std::string_view trusted = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted)) {
    return error::Error("the signature is not a minisign signature");
  }
  const auto signed_part = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  // 74 bytes are two algorithm letters, 8 of key number and a 64-byte signature.
  if (!signed_part || signed_part->size() != 74 || !global || global->size() != crypto_sign_BYTES) {
    return error::Error("the signature is not a minisign signature");
  }
  const std::uint8_t* algorithm = signed_part->data();
  const bool is_hashed = algorithm[0] == 'E' && algorithm[1] == 'D';
  const bool is_legacy = algorithm[0] == 'E' && algorithm[1] == 'd';
  if (!is_hashed && !is_legacy) return error::Error("the signature uses an unknown algorithm");
  // A different key number gets its own message before the package is hashed.
  if (std::memcmp(signed_part->data() + 2, key.id.data(), key.id.size()) != 0) {
    return error::Error("the signature was made with another key");
  }
  const std::uint8_t* file_signature = signed_part->data() + 10;
  int checked = 0;
  if (is_hashed) {
    // The full 64 bytes are needed: BLAKE2b mixes the output length into its result, so a shorter
    // hash would not be a prefix of this one and no signature would match.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
    checked = crypto_sign_verify_detached(file_signature, hash.data(), hash.size(), key.key.data());
  } else {
    checked = crypto_sign_verify_detached(file_signature, bytes.data(), bytes.size(), key.key.data());
  }
  if (checked != 0) return error::Error("the signature does not match the package");
  // The trusted comment is vouched for by the global signature over the file's signature and it.
  const std::string comment = lines[2].substr(trusted.size());
  // The order is fixed by the format: the 64 raw signature bytes, then the comment without its
  // "trusted comment: " prefix.
  std::vector<std::uint8_t> vouched(file_signature, file_signature + crypto_sign_BYTES);
  vouched.insert(vouched.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), vouched.data(), vouched.size(), key.key.data()) != 0) {
    return error::Error("the signature's trusted comment was changed");
  }
  return comment;
}

std::string signed_version(const std::string& trusted_comment) {
  std::istringstream in(trusted_comment);
  // "timestamp:5<tab>version:1.2.0" gives "1.2.0"; the first field that starts with "version:"
  // wins.
  for (std::string field; std::getline(in, field, '\t');) {
    if (field.starts_with("version:")) return field.substr(8);
  }
  return {};
}

}  // namespace update::minisign
