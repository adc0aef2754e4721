#include "app/menu/menu.hh"

namespace app::menu {

error::Result<MenuBar> build(lib::Shell&) { return MenuBar{}; }

error::Result<error::Done> install(lib::Shell&, const MenuBar&) { return error::Done{}; }

void run_command(lib::Shell&, const std::string&) {}

}  // namespace app::menu
