// Quitting and relaunching: the document windows close one after another through their ordinary
// close request, and the program exits when none is left.
#pragma once

#include "lib/types.hh"

namespace app::quit {

/// Starts quitting: the front window is asked to close first.
void quit(lib::Shell& shell);
/// Quits and starts the program again at exit.
void relaunch(lib::Shell& shell);
/// Asks the next document window to close, or ends the event loop when none is left.
void close_next(lib::Shell& shell);

/// Registers `quit_app` and `relaunch_app`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace app::quit
