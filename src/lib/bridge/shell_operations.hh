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

/// Registers every operation in the command table, behind the grants of the calling window;
/// dialogs answer once closed.
void register_shell_operations(Dispatcher& dispatcher);

}  // namespace lib::bridge
