// Minisign signatures checked with libsodium: the key number, the signature of the file (over
// its BLAKE2b-512 hash, or over the file itself in the legacy form) and the global signature
// over the trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "error.hh"

namespace update::minisign {

/// An Ed25519 public key with its key number.
struct PublicKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

/// Reads a public key: the base64 of a public-key file (as the manifest holds it), the file's
/// text itself, or its key line alone.
error::Result<PublicKey> read_key(const std::string& text);

/// Checks a signature (the base64 of a signature file, or its text) over the bytes with the
/// key; the result is the trusted comment the signature vouches for.
error::Result<std::string> verify(const std::vector<std::uint8_t>& bytes, const std::string& signature, const PublicKey& key);

/// The version a trusted comment names in its tab-separated field "version:…", or empty.
std::string signed_version(const std::string& trusted_comment);

}  // namespace update::minisign
