#include "dev/dev.hh"

namespace dev {
void destroyed(lib::Shell&, const std::string&) {}
}  // namespace dev
