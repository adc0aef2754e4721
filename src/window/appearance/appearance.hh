// The native chrome of a document window matched to its page: title-bar colour, background,
// theme and the bottom corners the page shapes its content by.
#pragma once

#include "lib/types.hh"
#include "window/appearance/style.hh"

namespace window::appearance {

/// Gives a new window the start colours of its theme: 27 for dark, 255 for light, no fading.
void paint(lib::Window& window, bool dark);
/// The calling window's theme as the shell knows it (the GTK settings).
bool is_dark(lib::Window& window);

/// Colours of a window's chrome (main thread): made on the first change, gone with the window.
void change_title_bar(lib::Shell& shell, const std::string& label, const Rgb& colour, bool fading);
void change_background(lib::Shell& shell, const std::string& label, const Rgb& colour);
/// The bottom corner radius of the window's title bar; 0 while it has no CSS state.
int corners_of(const std::string& label);

/// Registers the look commands, `system_accent` and `screen_density`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace window::appearance
