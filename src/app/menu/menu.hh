// The native menu bar and the handling of chosen menu items.
#pragma once

#include <string>

#include "error.hh"

namespace lib {
class Shell;
}

namespace app::menu {

/// The menu bar shared by the document windows.
struct MenuBar {};

/// Builds the menu bar.
error::Result<MenuBar> build(lib::Shell& shell);
/// Installs it as the menu bar of every window without a menu of its own.
error::Result<error::Done> install(lib::Shell& shell, const MenuBar& bar);
/// Runs a chosen menu item; never fails.
void run_command(lib::Shell& shell, const std::string& id);

}  // namespace app::menu
