// Assembling and running the application.
#pragma once

namespace lib {

/// Builds the context, registers the components and states, and runs the event loop; never returns.
[[noreturn]] void run(int argc, char** argv);

}  // namespace lib
