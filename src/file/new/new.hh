// Making and preparing document windows.
#pragma once

namespace lib {
class Window;
namespace bridge {
class Dispatcher;
}
}  // namespace lib

namespace file::new_window {

/// How long a window may stay hidden before the shell shows it anyway, in milliseconds.
inline constexpr unsigned show_fail_safe_ms = 3000;

/// Prepares a document window: menu bar, spelling, paint, and the fail-safe that shows it.
void prepare(lib::Window& window);

/// Registers `show_window`, with which a page that has mounted shows its window.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::new_window
