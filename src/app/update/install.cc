/*
 * Drives one update from check through download to installation. `update_app` admits a single run,
 * `run` takes the steps in order and reports them through `tell`, and a failure comes back as text
 * that `update_app` logs and turns into the "failed" state. `lock_` guards the stored progress,
 * `is_running_` the run itself.
 */
#include "app/update/install.hh"

#include <algorithm>
#include <cstdio>

namespace app::update::install {

namespace {

#ifndef LUMISORIA_PACKAGE_KIND
#define LUMISORIA_PACKAGE_KIND ""
#endif
constexpr std::string_view package_kind = LUMISORIA_PACKAGE_KIND;

using lib::bridge::Json;

Json state(const char* name, const std::optional<std::string>& version) {
  Json progress{{"state", name}};
  progress["version"] = version ? Json(*version) : Json(nullptr);
  return progress;
}

}  // namespace

std::optional<std::string> build() {
  if (package_kind == "deb" || package_kind == "rpm") return std::string(package_kind);
  return std::nullopt;
}

// A total of 5000 gives a step of 50; a total of 60 divides to 0 and is raised to 1.
std::uint64_t step_of(std::optional<std::uint64_t> total) {
  if (!total) return 1048576;
  return std::max<std::uint64_t>(1, *total / 100);
}

Json Runner::progress() const {
  std::lock_guard guard(lock_);
  return progress_;
}

// "failed" counts as idle so that the update can be retried, while "ready" stays busy.
bool Runner::is_busy() const {
  std::lock_guard guard(lock_);
  return !progress_.is_null() && progress_.at("state") != "failed";
}

void Runner::tell(Json progress) {
  {
    std::lock_guard guard(lock_);
    progress_ = progress;
  }
  // Called after the lock is released: `lock_` is not recursive, so a callback that reads
  // `progress` would otherwise deadlock.
  if (tell_) tell_(progress);
}

void Runner::update_app() {
  // One at a time: a second request before the first reports anything would download twice.
  if (is_busy() || is_running_.exchange(true)) return;
  std::optional<std::string> version;
  if (auto failure = run(version)) {
    std::fprintf(stderr, "update: %s\n", failure->c_str());
    tell(state("failed", version));
  }
  is_running_.store(false);
}

std::optional<std::string> Runner::run(std::optional<std::string>& version) {
  if (!kind_) return "this build does not update itself";
  auto updater = make_(base_ + "/update/" + *kind_);
  if (!updater) return updater.error().message;
  auto found = updater.value()->check();
  if (!found) return found.error().message;
  if (!found.value()) return "no newer version";
  const ::update::Update& update = *found.value();
  // Set as soon as a release is found, so that a later failure can still name it; an earlier one
  // reports null.
  version = update.version;
  Json downloading = state("downloading", version);
  downloading["received"] = 0;
  downloading["total"] = nullptr;
  tell(downloading);
  std::uint64_t received = 0;
  std::uint64_t reported = 0;
  auto package = updater.value()->download(update, [&](std::size_t length, std::optional<std::uint64_t> total) {
    received += length;
    // With a total of 1000 the step is 10: chunks of 4 stay silent at 4 and 8, report at 12 and
    // next at 24. A tail shorter than a step goes unreported.
    if (received - reported < step_of(total)) return;
    reported = received;
    downloading["received"] = received;
    downloading["total"] = total ? Json(*total) : Json(nullptr);
    tell(downloading);
  });
  if (!package) return package.error().message;
  tell(state("installing", version));
  if (auto installed = updater.value()->install(update, package.value()); !installed) return installed.error().message;
  tell(state("ready", version));
  return std::nullopt;
}

}  // namespace app::update::install
