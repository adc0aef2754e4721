// Events from the native side to the pages of the windows.
#pragma once

#include <string>

#include "lib/bridge/command.hh"
#include "lib/types.hh"

namespace lib::bridge {

/// The script that delivers an event to a page; both parts are JSON, never spliced text.
std::string event_script(const std::string& name, const Json& payload);

/// Sends an event to the page of one window; safe from any thread, a missing window is ignored.
void emit_to(Shell& shell, const std::string& label, const std::string& name, const Json& payload);
/// Sends an event to the pages of every window.
void emit_all(Shell& shell, const std::string& name, const Json& payload);

}  // namespace lib::bridge
