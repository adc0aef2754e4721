// A JSON5 reader for files the program reads at run time (comments, trailing commas, bare keys,
// single quotes, hexadecimal and signed numbers).
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "error.hh"

namespace lib::json5 {

/// Parses UTF-8 text; a failure names the line and column.
error::Result<nlohmann::json> parse(std::string_view text);

}  // namespace lib::json5
