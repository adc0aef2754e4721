// Assembling and running the application: the one place that knows every module.
#pragma once

#include "lib/types.hh"

namespace app {

/// Registers more commands; test programs use it for commands of their own.
using ExtraCommands = void (*)(lib::bridge::Dispatcher&);

/// Builds the context, registers the components and states, and runs the event loop; never returns.
[[noreturn]] void run(int argc, char** argv, ExtraCommands extra = nullptr);

}  // namespace app
