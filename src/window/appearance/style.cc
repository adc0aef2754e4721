/*
 * Writes the stylesheet of one window from its look and decides when a run of size changes counts
 * as a resize. The text is complete each time, so it replaces the previous sheet and is not added
 * to it. The two halves meet in the look's resizing flag, which opens the background rule.
 */
#include "window/appearance/style.hh"

namespace window::appearance {

namespace {

std::string rgb(const Rgb& colour) {
  return "rgb(" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " + std::to_string(colour[2]) + ")";
}

constexpr const char* square_states[] = {"maximized",   "fullscreen",   "tiled",      "tiled-top",
                                         "tiled-right", "tiled-bottom", "tiled-left", "solid-csd"};

}  // namespace

void Resizing::configured(int width, int height) {
  // Configure events also come for moves, which must not start a resize.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The timer is restarted before reload_ runs, so is_resizing is already true when the style is
  // rebuilt. The reload at the end is left to quiet_, which holds the same callback.
  if (!quiet_.restart()) reload_();
}

std::string style_text(const std::string& label, const Look& look) {
  // The label goes in unescaped, so it must be a valid CSS name, as "main" and "document-2" are.
  const std::string window = "window#" + label;
  std::string text;
  text += window + " headerbar.default-decoration, " + window + " headerbar.default-decoration:backdrop, " + window + " menubar, " +
          window + " menubar:backdrop { background-image: none; background-color: " + rgb(look.title_bar) +
          "; transition: " + (look.fading ? "background-color 275ms cubic-bezier(0.25, 0.1, 0.25, 1)" : "none") +
          "; border-bottom-color: transparent; box-shadow: none; }\n";
  text += window + ".background { background: " + (look.resizing ? rgb(look.background) : "none") + "; }\n";
  const std::string radius = std::to_string(look.corners) + "px;";
  text += window + " decoration, " + window + ".background { border-bottom-left-radius: " + radius +
          " border-bottom-right-radius: " + radius + " }\n";
  std::string squares;
  // The added state class makes these selectors more specific than the rounded ones above, so they
  // win while the window has that state.
  for (const char* state : square_states) squares += (squares.empty() ? "" : ", ") + window + "." + state + " decoration";
  for (const char* state : square_states) squares += ", " + window + ".background." + state;
  text += squares + " { border-radius: 0; }\n";
  return text;
}

}  // namespace window::appearance
