// The native current language: chosen from the system's locales on first use, then set by the pages.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "error.hh"

namespace words {

/// The first of de, en, ja that a list of locale tags asks for (whole tag, then the part before
/// "-" or "_", case-insensitive); "en" when none does.
std::string first_language(const std::vector<std::string>& tags);

/// A language code under a readers-writer lock. A write that fails with an exception while it
/// holds the lock leaves the lock broken, as the value may be half-written.
class Current {
public:
  using Preferred = std::function<std::vector<std::string>()>;

  /// The starting language is `first_language` of the preferred tags, asked for on first use.
  explicit Current(Preferred preferred) : preferred_(std::move(preferred)) {}

  /// A copy of the code, or nothing when the lock is broken.
  std::optional<std::string> read() const;
  /// Runs a change of the code under the exclusive lock; false when the lock is broken.
  template <typename Change>
  bool update(Change&& change);
  /// Stores the code; whether it differs from the one before, or the broken lock's `Error`.
  error::Result<bool> store(const std::string& code);
  /// Whether the lock is broken.
  bool is_poisoned() const { return poisoned_.load(); }

private:
  void choose() const;

  Preferred preferred_;
  mutable std::once_flag chosen_;
  mutable std::shared_mutex lock_;
  mutable std::string code_;
  std::atomic<bool> poisoned_{false};
};

/// The process's current language.
extern Current CURRENT;

/// A copy of the current code; "en" when the lock cannot be read.
std::string language();

/// Makes a known code (else "en") current; whether that changed it, or an `Error` when the lock
/// is broken.
error::Result<bool> set_language(const std::string& code);

template <typename Change>
bool Current::update(Change&& change) {
  choose();
  std::unique_lock guard(lock_);
  if (poisoned_.load()) return false;
  const int escaping = std::uncaught_exceptions();
  // Marks the lock broken when the change throws out of it.
  struct Poison {
    std::atomic<bool>& flag;
    int escaping;
    ~Poison() {
      if (std::uncaught_exceptions() > escaping) flag.store(true);
    }
  } poison{poisoned_, escaping};
  change(code_);
  return true;
}

}  // namespace words
