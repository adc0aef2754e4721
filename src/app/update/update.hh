// The update service; it does nothing until updates are built.
#pragma once

#include "lib/types.hh"

namespace app::update {

/// The shell's updater component.
struct Updater {};

/// The update service, whose start begins the periodic update check.
struct Service {};

/// Registers the update service.
void init(lib::Shell& shell);

}  // namespace app::update
