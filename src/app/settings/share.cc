/*
 * Passes a setting changed in one document window on to the others. The `share_setting` command
 * builds one payload, narrows the window labels to document windows other than the caller, and
 * emits the same "setting" event to each target in turn.
 */
#include "app/settings/share.hh"

#include <algorithm>
#include <cctype>

#include "lib/bridge/dispatcher.hh"
#include "lib/bridge/events.hh"
#include "window/documents/documents.hh"

namespace app::settings {

namespace {

bool is_document_label(const std::string& label) {
  if (label == "main") return true;
  static const std::string prefix = "document-";
  // The size test rejects a bare "document-", which `all_of` would accept because it is true for
  // an empty range. So "document-12" passes, while "document-" and "document-1a" do not.
  if (label.size() <= prefix.size() || label.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(label.begin() + static_cast<std::ptrdiff_t>(prefix.size()), label.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::vector<std::string> share_targets(const std::vector<std::string>& labels, const std::string& caller) {
  std::vector<std::string> targets;
  for (const auto& label : labels) {
    if (label != caller && is_document_label(label)) targets.push_back(label);
  }
  return targets;
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_sync("share_setting", [](lib::bridge::Call& call) -> lib::bridge::Outcome {
    lib::bridge::Json payload = lib::bridge::Json::array();
    // Receivers get a two-element array, key first, so this order is part of the event's format.
    payload.push_back(call.args.required<std::string>("key"));
    payload.push_back(call.args.any("value"));
    // `others` copies the labels under the registry lock and releases it before we emit.
    const auto labels = share_targets(window::documents::others(call.shell, call.label), call.label);
    for (const auto& label : labels) lib::bridge::emit_to(call.shell, label, "setting", payload);
    return lib::bridge::Outcome::none();
  });
}

}  // namespace app::settings
