// The native menu bar of every window and the handling of chosen menu items.
#pragma once

#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "app/menu/model.hh"
#include "error.hh"
#include "shot/shot.hh"
#include "lib/types.hh"

namespace app::menu {

/// The model is built; windows get their bars from it with `attach`.
struct MenuBar {};

/// Builds the menu model and registers it with its states (`Labels`, Open Recent, Save Copy,
/// the optional View items).
error::Result<MenuBar> build(lib::Shell& shell);
/// Gives every window open now a bar of its own; later windows get theirs from `attach`.
error::Result<error::Done> install(lib::Shell& shell, const MenuBar& bar);
/// Gives one window its bar and accelerators (once; a second call does nothing), puts the bar
/// at the top of the window's vertical box (made around the web view when the window has none)
/// and hides it in the title bar until Alt.
void attach(lib::Shell& shell, lib::Window& window);
/// The bar of a window, or null.
GtkWidget* bar_of(GtkWindow* window);
/// Runs a chosen menu item; never fails.
void run_command(lib::Shell& shell, const std::string& id);

/// The makers' scenario items after the fixed ones: a submenu per group led by its Take All,
/// the first nine scenario items (depth first) with Alt+Ctrl+Shift and a digit.
std::vector<NodePtr> scenario_nodes(const std::vector<shot::fill::Entry>& entries);

/// Registers `set_shortcuts`, `hold_shortcuts` and `set_view_item`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace app::menu
