// The bridge commands of the native current language.
#pragma once

#include <functional>
#include "lib/types.hh"

namespace app::words {

/// What a change of language relabels: the native menus.
using Relabel = std::function<void(lib::Shell&)>;

/// Registers `set_language` and `system_languages`; the menus are relabelled unless told otherwise.
void register_commands(lib::bridge::Dispatcher& dispatcher, Relabel relabel = {});

}  // namespace app::words
