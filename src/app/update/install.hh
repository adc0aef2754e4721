// Download and installation: one update at a time, from the update endpoint of this build's
// package kind, its progress kept for the process and sent to every window as "update-progress".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "error.hh"
#include "lib/bridge/command.hh"
#include "update/updater.hh"

namespace app::update::install {

/// The package kind this build was installed from ("deb", "rpm"), from the marker that the
/// packaging step builds in; nothing for other builds.
std::optional<std::string> build();

/// The step between two "downloading" reports: 1% of the total, at least a byte, else 1 MiB.
std::uint64_t step_of(std::optional<std::uint64_t> total);

/// The update of the process and its last progress.
class Runner {
public:
  /// Makes the updater of one run for an endpoint.
  using Make = std::function<error::Result<std::unique_ptr<::update::Updater>>(const std::string& endpoint)>;
  /// Hands a progress on to every window.
  using Tell = std::function<void(const lib::bridge::Json& progress)>;

  Runner(std::optional<std::string> kind, std::string base, Make make, Tell tell)
      : kind_(std::move(kind)), base_(std::move(base)), make_(std::move(make)), tell_(std::move(tell)) {}

  /// Whether this build installs updates itself.
  bool can_update() const { return kind_.has_value(); }
  /// A copy of the last progress, null for none.
  lib::bridge::Json progress() const;
  /// Whether an update is under way or installed.
  bool is_busy() const;
  /// Runs one update to its end; a second one while the first runs, or after "ready", does nothing.
  void update_app();

private:
  void tell(lib::bridge::Json progress);
  std::optional<std::string> run(std::optional<std::string>& version);

  std::optional<std::string> kind_;
  std::string base_;
  Make make_;
  Tell tell_;
  mutable std::mutex lock_;
  lib::bridge::Json progress_;
  std::atomic<bool> is_running_{false};
};

}  // namespace app::update::install
