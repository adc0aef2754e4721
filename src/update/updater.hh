// The updater of our own: reads the vendor's update manifest, downloads the package, checks its
// minisign signature and has the package installed with administrator rights.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error.hh"
#include "update/http.hh"
#include "update/minisign.hh"

namespace update {

/// The manifest's updater settings.
struct Settings {
  /// The maker's minisign public key, as the manifest holds it.
  std::string public_key;
  /// Each signature must name, in its trusted comment, the version it was signed for.
  bool require_signed_version = true;
};

/// One update the endpoint offers.
struct Update {
  std::string version;
  std::string url;
  std::string signature;
};

/// Installs a verified package file; the real one asks for administrator rights.
class Installer {
public:
  virtual ~Installer() = default;
  /// Installs the package at the path (a file in a folder of its own).
  virtual error::Result<error::Done> install(const std::string& path) = 0;
};

/// Installs with the system's package tool through pkexec, which asks the user.
class PkexecInstaller : public Installer {
public:
  /// For the package kind "deb" or "rpm".
  explicit PkexecInstaller(std::string kind) : kind_(std::move(kind)) {}
  error::Result<error::Done> install(const std::string& path) override;
  /// The argument vector that installs the path.
  std::vector<std::string> command(const std::string& path) const;

private:
  std::string kind_;
};

/// Where this program runs, for the manifest's platform entries.
struct Target {
  std::string os = "linux";
  std::string arch;
  std::string kind;
  /// The target of this build for a package kind.
  static Target of_build(std::string kind);
};

/// What the updater needs besides the endpoint.
struct UpdaterParts {
  Settings settings;
  std::string current_version;
  Target target;
  std::shared_ptr<const http::Client> client;
  std::shared_ptr<Installer> installer;
  /// The largest package that is downloaded.
  std::size_t package_limit = std::size_t{1} << 30;
};

/// Reads an update manifest; nothing when the endpoint names no newer version.
error::Result<std::optional<Update>> read_manifest(const std::string& text, const Target& target, const std::string& current_version);

/// The updater of one run.
class Updater {
public:
  /// An updater for the endpoint; fails when the key does not read.
  static error::Result<std::unique_ptr<Updater>> make(std::string endpoint, UpdaterParts parts);

  /// The update the endpoint offers, or nothing when it has none newer.
  error::Result<std::optional<Update>> check() const;
  /// The package, its signature checked; the piece callback sees each piece as it arrives.
  error::Result<http::Bytes> download(const Update& update, const http::Piece& piece) const;
  /// Checks the signature again, writes the package into a fresh private folder and installs it.
  error::Result<error::Done> install(const Update& update, const http::Bytes& package) const;

private:
  Updater(std::string endpoint, UpdaterParts parts, minisign::PublicKey key)
      : endpoint_(std::move(endpoint)), parts_(std::move(parts)), key_(key) {}
  error::Result<error::Done> verify(const Update& update, const http::Bytes& package) const;

  std::string endpoint_;
  UpdaterParts parts_;
  minisign::PublicKey key_;
};

}  // namespace update
