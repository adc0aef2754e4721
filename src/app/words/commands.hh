// The bridge commands of the native current language.
#pragma once

namespace lib::bridge {
class Dispatcher;
}

namespace app::words {

/// Registers `set_language` and `system_languages`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace app::words
