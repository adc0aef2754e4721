// The native Open dialog for documents, for when no document window can show one of its own.
#pragma once

#include "lib/types.hh"

namespace app::menu {

/// Shows the Open dialog with the readable formats; a chosen file opens in a document window,
/// cancelling does nothing. Returns at once: the dialog answers later.
void pick(lib::Shell& shell);

}  // namespace app::menu
