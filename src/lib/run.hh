// Assembling and running the application.
#pragma once

namespace lib {

namespace bridge {
class Dispatcher;
}

/// Registers more commands; test programs use it for commands of their own.
using ExtraCommands = void (*)(bridge::Dispatcher&);

/// Builds the context, registers the components and states, and runs the event loop; never returns.
[[noreturn]] void run(int argc, char** argv, ExtraCommands extra = nullptr);

}  // namespace lib
