// The Open Recent submenu, rebuilt from the recent list.
#pragma once

#include <string>
#include <vector>

#include "app/menu/states.hh"
#include "lib/types.hh"

namespace app::menu::recent {

/// Rebuilds Open Recent: one item "recent:N" per name (shown as written), a separator and
/// Clear Menu; enabled exactly when there are names.
void rebuild(Model& model, file::recent::Menu& menu, const std::vector<std::string>& names);
/// `rebuild` on the registered states; nothing before the bar is built.
void rebuild(lib::Shell& shell, const std::vector<std::string>& names);

}  // namespace app::menu::recent
