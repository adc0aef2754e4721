// The shell's open, save and message dialogs, shown without a nested main loop: the request is
// answered when the user has chosen.
#pragma once

#include <string>

#include "lib/bridge/dispatcher.hh"

namespace lib::bridge {

/// Shows the dialog of a "dialog" operation ("message", "open", "save") for the window and
/// answers through `respond` once it closes.
void show_dialog(Shell& shell, const std::string& label, const std::string& operation, const Args& args,
                 Dispatcher::Respond respond);

/// The file pattern that matches an extension in any letter case ("md" gives "*.[mM][dD]").
std::string any_case_pattern(const std::string& extension);

/// The buttons of a message dialog, in the order they are shown, from the page's button record:
/// {ok}, {ok, cancel} or {yes, no, cancel}. Each is [key, label].
std::vector<std::pair<std::string, std::string>> message_buttons(const Json& buttons);

}  // namespace lib::bridge
