/*
 * Puts two synchronous commands on the dispatcher: one sets the language and runs the relabel hook
 * if that changed anything, the other answers the system's languages as a JSON array.
 */
#include "app/words/commands.hh"

#include "app/menu/labels.hh"
#include "words/current.hh"
#include "words/system.hh"
#include "lib/bridge/dispatcher.hh"

namespace app::words {

void register_commands(lib::bridge::Dispatcher& dispatcher, Relabel relabel) {
  // Calling an empty std::function throws, so the default must be in place before the lambda below
  // copies the hook.
  if (!relabel) relabel = app::menu::relabel;
  dispatcher.add_sync("set_language", [relabel](lib::bridge::Call& call) -> lib::bridge::Outcome {
    const auto changed = ::words::set_language(call.args.required<std::string>("language"));
    if (!changed) return changed.error();
    // Every window sends its language; only the first of equal requests relabels.
    if (changed.value()) relabel(call.shell);
    return lib::bridge::Outcome::none();
  });
  dispatcher.add_sync("system_languages", [](lib::bridge::Call&) -> lib::bridge::Outcome {
    lib::bridge::Json tags = lib::bridge::Json::array();
    for (const auto& tag : ::words::system_locales()) tags.push_back(tag);
    return tags;
  });
}

}  // namespace app::words
