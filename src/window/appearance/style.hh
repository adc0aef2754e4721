// The style text of one window's native chrome: title-bar colour, background while resizing,
// bottom corners, and square corners where the window fills its place.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace window::appearance {

using Rgb = std::array<std::uint8_t, 3>;

/// The CSS state of one window.
struct Look {
  Rgb title_bar{255, 255, 255};
  Rgb background{255, 255, 255};
  bool fading = false;
  int corners = 0;
  bool resizing = false;  ///< the page colour shows behind the web view
};

/// The rules for the window of this label (its widget name), in their fixed order.
std::string style_text(const std::string& label, const Look& look);

}  // namespace window::appearance
