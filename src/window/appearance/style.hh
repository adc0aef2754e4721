// The style text of one window's native chrome: title-bar colour, background while resizing,
// bottom corners, and square corners where the window fills its place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "lib/quiet.hh"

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

/// The resize rule of one window: the page colour shows behind the web view from the first size
/// change until a while after the last one; `reload` runs at both ends.
class Resizing {
public:
  static constexpr unsigned settle_ms = 250;
  Resizing(std::function<void()> reload, unsigned ms = settle_ms) : reload_(reload), quiet_(ms, reload) {}
  /// A configure event of the window with its size.
  void configured(int width, int height);
  bool is_resizing() const { return quiet_.is_pending(); }

private:
  int width_ = 0, height_ = 0;
  std::function<void()> reload_;
  lib::Quiet quiet_;
};

/// The rules for the window of this label (its widget name), in their fixed order.
std::string style_text(const std::string& label, const Look& look);

}  // namespace window::appearance
