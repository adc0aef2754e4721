// The desktop's accent colour from the portal's settings, and the density of a window's screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <glib.h>

#include "lib/types.hh"

namespace window::appearance::platform {

/// A portal colour value, a tuple of three doubles in 0 ..= 1, as three bytes; none otherwise.
std::optional<std::array<std::uint8_t, 3>> accent_of(GVariant* value);
/// The accent colour text "#rrggbb" of a portal value, or none.
std::optional<std::string> accent_text(GVariant* value);
/// Logical pixels per inch from a monitor's width in pixels and millimetres; none when absurd.
std::optional<double> density_of(int width_pixels, int width_millimetres);

/// What a "SettingChanged" of the appearance namespace tells the windows: none for other keys;
/// for the accent colour its text, or no text (sent as null) when the value does not convert.
std::optional<std::optional<std::string>> accent_change(const char* key, GVariant* value);

/// The desktop's accent colour now, asked of the portal with a 1 s limit; none on any failure.
std::optional<std::string> system_accent();
/// Starts watching the desktop's accent colour: "accent" goes to every window on a change.
void watch_accent(lib::Shell& shell);

}  // namespace window::appearance::platform
