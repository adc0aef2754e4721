// Version texts of releases: three unsigned 32-bit numbers, compared in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace update {

/// The three numbers of a version text ("1.0.1", "+1.0.1"), or nothing when it has none.
std::optional<std::array<std::uint32_t, 3>> numbers(const std::string& text);

/// Whether both texts have numbers and the first's are greater.
bool is_newer(const std::string& version, const std::string& than);

}  // namespace update
