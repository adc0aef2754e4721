#include "window/state/state.hh"

#include <memory>

#include "lib/shell.hh"

namespace window::state {

void plugin(lib::Shell& shell) { shell.states().manage(std::make_shared<Plugin>()); }
void restore(lib::Window&) {}
void changed(lib::Shell&, const std::string&) {}
void closing(lib::Window&) {}

}  // namespace window::state
