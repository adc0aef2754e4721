// JSON read strictly: an object that gives a key twice is refused, where the usual reading
// would quietly keep the last value.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace update {

/// The parsed value, or nothing when the text is not JSON or an object repeats a key.
std::optional<nlohmann::json> parse_strict(const std::string& text);

}  // namespace update
