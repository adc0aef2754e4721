#include "app/words/relabel.hh"

namespace app::menu {

// The menu bar carries no catalogue labels yet, so there is nothing to relabel.
void relabel(lib::Shell&) {}

}  // namespace app::menu
