// Keys go to the focused web view before the window's accelerators.
#pragma once

#include <gtk/gtk.h>

namespace app::menu {

/// Hands every key press to the window's focused web view first; the accelerators, mnemonics and
/// key bindings of the window take only the keys the page hands back unhandled. WebKit passes a
/// page its keys one at a time, so an accelerator taken before the web view would overtake the
/// keys still waiting: Ctrl+S right after typing would save the text without its last letters.
/// Keys the page hands back while one of the bar's menus is open go back to the window.
/// Connect after the other key handlers of the window (the menu bar's Alt and F10).
void give_page_keys_first(GtkWindow* window, GtkWidget* bar);

}  // namespace app::menu
