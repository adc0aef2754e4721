// The shell's open, save and message dialogs, shown without a nested main loop: the request is
// answered when the user has chosen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "lib/bridge/dispatcher.hh"

namespace lib::bridge {

/// What the program gives a file dialog the page leaves without a title or folder; a shared
/// state of the shell (absent: no title, GTK's own folder).
struct DialogDefaults {
  std::function<std::string(const std::string& operation)> title;  ///< by "open" or "save"
  std::function<std::string(const std::string& label)> folder;     ///< by the calling window
};

/// One filter of a file dialog.
struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

/// The `filters` argument of a file dialog; a value of another shape is an argument failure.
std::vector<Filter> parse_filters(const Args& args);

/// The reply to the paths a file dialog chose: one path, a list, or null; a failure when a path
/// is not UTF-8, which the page's text cannot carry unchanged.
Outcome chosen_paths(const std::vector<std::string>& paths, bool multiple);

/// A modal file dialog over `parent`, confirming overwrites when it saves.
GtkFileChooserNative* make_file_dialog(const std::string& title, GtkWindow* parent, bool saving);

/// Makes the accept button of each file dialog shown click as soon as it is activated, without
/// GTK's quarter second of pressed look.
void click_accept_at_once();

/// Shows the dialog of a "dialog" operation ("message", "open", "save") for the window and
/// answers through `respond` once it closes.
void show_dialog(Shell& shell, const std::string& label, const std::string& operation, const Args& args, Dispatcher::Respond respond);

/// The file pattern that matches an extension in any letter case ("md" gives "*.[mM][dD]").
std::string any_case_pattern(const std::string& extension);

/// The buttons of a message dialog, in the order they are shown, from the page's button record:
/// {ok}, {ok, cancel} or {yes, no, cancel}. Each is [key, label].
std::vector<std::pair<std::string, std::string>> message_buttons(const Json& buttons);

}  // namespace lib::bridge
