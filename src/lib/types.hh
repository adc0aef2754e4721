// Forward declarations of the shell's types, so module headers need not include one another.
#pragma once

namespace lib {
class Shell;
class Window;
namespace bridge {
class Dispatcher;
struct Call;
}  // namespace bridge
}  // namespace lib
