// Setting the kept labels again in the current language, and replacing accelerators.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/menu/states.hh"
#include "error.hh"
#include "lib/types.hh"

namespace app::menu::labels {

/// Menu id to accelerator string, or none to remove the accelerator.
using Shortcuts = std::map<std::string, std::optional<std::string>>;

/// Replaces the accelerators of kept plain items named in the map. The whole map is checked
/// first: one string that does not parse changes nothing and is the error.
error::Result<error::Done> set_shortcuts(Model& model, const Labels& labels, const Shortcuts& shortcuts);
/// `set_shortcuts` on the registered states; nothing before the bar is built.
error::Result<error::Done> set_shortcuts(lib::Shell& shell, const Shortcuts& shortcuts);

/// Sets every kept label, and Clear Menu of Open Recent, in the current language.
void relabel(Model& model, const Labels& labels, const file::recent::Menu* recent);
/// `relabel` on the registered states; nothing before the bar is built.
error::Result<error::Done> relabel(lib::Shell& shell);

}  // namespace app::menu::labels

namespace app::menu {

/// Relabels every native menu item in the current language (called when the language changed).
void relabel(lib::Shell& shell);

}  // namespace app::menu
