// Sharing a changed setting with the other document windows.
#pragma once

#include <string>
#include <vector>
#include "lib/types.hh"

namespace app::settings {

/// The labels among `labels` that get a setting shared by `caller`: every document window
/// ("main" or "document-N") but the caller, in the order given.
std::vector<std::string> share_targets(const std::vector<std::string>& labels, const std::string& caller);

/// Registers `share_setting`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace app::settings
