#include "app/update/update.hh"

#include <memory>

#include "lib/shell.hh"

namespace app::update {

void init(lib::Shell& shell) { shell.states().manage(std::make_shared<Service>()); }

}  // namespace app::update
