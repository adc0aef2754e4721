// Making and preparing document windows.
#pragma once

namespace lib {
class Window;
}

namespace file::new_window {

/// How long a window may stay hidden before the shell shows it anyway, in milliseconds.
inline constexpr unsigned show_fail_safe_ms = 3000;

/// Prepares a document window: menu bar, spelling, paint, and the fail-safe that shows it.
void prepare(lib::Window& window);

}  // namespace file::new_window
