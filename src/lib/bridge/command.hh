// One command request as the bridge hands it to a command, and what a command answers.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "error.hh"
#include "lib/types.hh"

namespace lib::bridge {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

/// A failure value exactly as it is sent: a JSON string (`Error`) or a tagged object (`FileError`).
struct Failure {
  Json value;
};

/// What a command answers: JSON, raw bytes, or a failure.
class Outcome {
public:
  Outcome(Json value) : state_(std::move(value)) {}                                 // NOLINT: results convert from values
  Outcome(Bytes bytes) : state_(std::move(bytes)) {}                                // NOLINT
  Outcome(Failure failure) : state_(std::move(failure)) {}                          // NOLINT
  Outcome(const error::Error& failure) : state_(Failure{Json(failure.message)}) {}  // NOLINT
  /// The success of commands without a result.
  static Outcome none() { return Outcome(Json(nullptr)); }

  bool is_failure() const { return state_.index() == 2; }
  bool is_bytes() const { return state_.index() == 1; }
  const Json& json() const { return std::get<0>(state_); }
  const Bytes& bytes() const { return std::get<1>(state_); }
  const Failure& failure() const { return std::get<2>(state_); }

private:
  std::variant<Json, Bytes, Failure> state_;
};

/// A refused argument; the dispatcher answers with its message and runs nothing.
struct ArgumentFailure {
  std::string message;
};

/// The arguments of one request: a JSON object by key, or a raw body with request headers.
class Args {
public:
  Args(std::string command, Json object, Bytes body, std::map<std::string, std::string> headers);

  /// A required argument; null counts as absent.
  template <typename T>
  T required(const std::string& key) const {
    const Json* value = find(key);
    if (!value) throw ArgumentFailure{"command " + command_ + " missing required key " + key};
    return convert<T>(key, *value);
  }
  /// An optional argument: nothing when it is null or absent.
  template <typename T>
  std::optional<T> optional(const std::string& key) const {
    const Json* value = find(key);
    if (!value) return std::nullopt;
    return convert<T>(key, *value);
  }
  /// Any JSON value under the key; null when it is null (absent is refused).
  Json any(const std::string& key) const;
  /// Any JSON value under the key, null when it is absent.
  Json value(const std::string& key) const;

  /// The raw request body of raw-body commands.
  const Bytes& body() const { return body_; }
  /// A request header by lower-case name.
  std::optional<std::string> header(const std::string& name) const;
  const std::string& command() const { return command_; }

private:
  const Json* find(const std::string& key) const;
  [[noreturn]] void wrong(const std::string& key, const std::string& expected, const Json& value) const;

  template <typename T>
  T convert(const std::string& key, const Json& value) const;

  std::string command_;
  Json object_;
  Bytes body_;
  std::map<std::string, std::string> headers_;
};

/// The calling window and the shell, supplied by the bridge to commands that need them.
struct Call {
  Shell& shell;
  std::string label;  ///< the label of the window whose page sent the request
  Args args;
};

/// The JSON type name used in argument failures.
std::string type_name(const Json& value);

template <typename T>
T Args::convert(const std::string& key, const Json& value) const {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) wrong(key, "a string", value);
    return value.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) wrong(key, "a boolean", value);
    return value.get<bool>();
  } else if constexpr (std::is_same_v<T, double>) {
    if (!value.is_number()) wrong(key, "a number", value);
    return value.get<double>();
  } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int64_t> ||
                       std::is_same_v<T, std::uint64_t> || std::is_same_v<T, int>) {
    const char* expected = std::is_same_v<T, std::uint8_t>    ? "an 8-bit unsigned integer"
                           : std::is_same_v<T, std::uint16_t> ? "a 16-bit unsigned integer"
                           : std::is_same_v<T, std::uint64_t> ? "an unsigned integer"
                                                              : "an integer";
    if (!value.is_number_integer()) wrong(key, expected, value);
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) wrong(key, expected, value);
      return static_cast<T>(number);
    }
    const auto number = value.get<std::int64_t>();
    if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (number > 0 && static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      wrong(key, expected, value);
    }
    return static_cast<T>(number);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    if (!value.is_array()) wrong(key, "a list of strings", value);
    std::vector<std::string> items;
    for (const auto& item : value) {
      if (!item.is_string()) wrong(key, "a list of strings", value);
      items.push_back(item.get<std::string>());
    }
    return items;
  } else if constexpr (std::is_same_v<T, Json>) {
    if (!value.is_object()) wrong(key, "a record", value);
    return value;
  } else {
    static_assert(sizeof(T) == 0, "no argument conversion for this type");
  }
}

}  // namespace lib::bridge
