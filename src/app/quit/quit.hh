// Quitting, relaunching, and refused closes.
#pragma once

namespace lib::bridge {
class Dispatcher;
}

namespace app::quit {

/// Registers `close_cancelled`, which clears the quitting and relaunch flags after a refused close.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace app::quit
