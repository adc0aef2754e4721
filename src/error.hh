// The failure value of native commands that do not deal with document files.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include <glib.h>

namespace error {

/// One human-readable message; nothing inspects its wording.
struct Error {
  std::string message;

  Error() = default;
  Error(std::string text) : message(std::move(text)) {}  // NOLINT: a string is an error's message
  Error(const char* text) : message(text) {}             // NOLINT
};

/// A value or a failure (an `Error` unless another failure type is given).
template <typename T, typename E = Error>
class Result {
public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT: results convert from values
  Result(E failure) : state_(std::move(failure)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const E& error() const { return std::get<1>(state_); }

private:
  std::variant<T, E> state_;
};

/// The failure of a GLib or GTK call, with its message.
Error from_glib(const GError* failure);
/// An input/output failure, with its display text.
Error from_system(const std::system_error& failure);
/// A lock left broken by a task that failed while holding it.
Error poisoned_lock();

/// The empty success of operations that return nothing.
struct Done {};

}  // namespace error
