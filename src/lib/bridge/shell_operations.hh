// The shell's own operations that pages may call ("plugin:component|operation"), within the
// permission grants of their window.
#pragma once

#include <optional>
#include <string>

#include "lib/bridge/dispatcher.hh"

namespace lib::bridge {

/// The component and operation of a "plugin:component|operation" name.
struct OperationName {
  std::string component;
  std::string operation;
};
/// Parses an operation name; nothing when it has no "plugin:" prefix or no "|".
std::optional<OperationName> parse_operation(const std::string& name);

/// Operations granted but never offered to pages: a page must not send events to other windows.
bool is_withheld(const OperationName& name);

/// Checks the grants of the calling window and runs the operation; dialogs answer once closed.
void run_shell_operation(Shell& shell, const Request& request, Dispatcher::Respond respond);

}  // namespace lib::bridge
