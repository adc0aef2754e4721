// The optional menu items that follow features the user can switch off: removed from their
// submenu and put back at their place.
#pragma once

#include <string>

#include "app/menu/states.hh"
#include "error.hh"
#include "lib/types.hh"

namespace app::menu::items {

/// Where the View items after the separator go, in order.
inline constexpr const char* viewItemOrder[] = {"centered", "markdown", "page"};

/// Shows or hides an optional View item (`centered`, `markdown`, `page` with the Zoom submenu,
/// `note`, `format`) or, for `saveCopy`, the File menu's Save Copy; other ids change nothing.
error::Result<error::Done> set_view_item(app::menu::Model& model, ViewItems& items, file::SaveCopy* save_copy, const std::string& id,
                                         bool shown);
/// `set_view_item` on the registered states; nothing before the bar is built.
error::Result<error::Done> set_view_item(lib::Shell& shell, const std::string& id, bool shown);

}  // namespace app::menu::items

namespace file {

/// Shows or hides Save Copy, which comes back right after Save As.
error::Result<error::Done> set_save_copy_shown(app::menu::Model& model, SaveCopy& save_copy, bool shown);
/// `set_save_copy_shown` on the registered state.
error::Result<error::Done> set_save_copy_shown(lib::Shell& shell, bool shown);

}  // namespace file
