#include "shot/shot.hh"

namespace shot {

void fill::list(lib::Shell&) {}
void fill::show_size(lib::Window&) {}
void take::closed(lib::Shell&, const std::string&) {}

}  // namespace shot
