// Font-file operations: one face made into a standalone font, variable faces pinned at a weight.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hh"

namespace file::fonts::file {

using Bytes = std::vector<std::uint8_t>;

/// The plain-English reason a face cannot be embedded or made standalone.
using Problem = std::string;

/// The range of a weight axis.
struct WeightRange {
  double minimum;
  double maximum;
};

/// The first `wght` axis of a face, or nothing when it has none or cannot be read.
std::optional<WeightRange> weight_axis(const Bytes& bytes, unsigned index);
/// `weight_axis` of a face in a file on disk.
std::optional<WeightRange> weight_axis(const std::string& path, unsigned index);

/// The face at the index as a font of its own: refused when its licence forbids embedding, it has
/// bitmaps only or no outlines; a variable face is pinned at the weight (and slanted when `italic`).
error::Result<Bytes, Problem> standalone(const Bytes& bytes, unsigned index, unsigned weight, bool italic);

}  // namespace file::fonts::file
