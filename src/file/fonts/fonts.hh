// The native font services: the installed families, their weights, and their faces as font files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hh"
#include "file/fonts/file.hh"
#include "file/fonts/kind.hh"
#include "lib/bridge/command.hh"

namespace file::fonts {

/// One entry of the font list.
struct Family {
  std::string family;
  bool is_monospace = false;
  Kind kind = Kind::other;
};

/// The installed families, sorted case-insensitively; hidden names and the interface font left out.
std::vector<Family> list_fonts();

/// The interface font's family name as fontconfig matches "system-ui", or nothing; looked up once.
std::optional<std::string> system_family();

/// A non-empty family as it is; the empty family as the interface font's name.
error::Result<std::string> family_or_system(const std::string& family);

/// Every weight the family's upright faces offer, ascending, without repeats.
error::Result<std::vector<unsigned>> font_weights(const std::string& family);

/// The bytes of the family's face nearest to the weight and style, as a standalone font.
error::Result<file::Bytes> font_file(const std::string& family, unsigned weight, bool italic);

/// The font of face 0 of the bytes, pinned at the weight.
error::Result<file::Bytes> instance_font(const file::Bytes& bytes, unsigned weight);

/// The weight of an `instance_font` request header: a whole number 0–65,535, else 400.
unsigned weight_header(const std::optional<std::string>& text);

/// Registers the five font commands as asynchronous commands.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::fonts
