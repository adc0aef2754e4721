// The hook that gives the native menus their labels in the current language.
#pragma once

namespace lib {
class Shell;
}

namespace app::menu {

/// Relabels every native menu item in the current language.
void relabel(lib::Shell& shell);

}  // namespace app::menu
