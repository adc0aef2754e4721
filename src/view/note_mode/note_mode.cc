#include "view/note_mode/note_mode.hh"

namespace view::note_mode {

std::optional<Frame> take_normal(lib::Shell&) { return std::nullopt; }
void place_frame(lib::Window&, const Frame&) {}

}  // namespace view::note_mode
