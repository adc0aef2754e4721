/*
 * Keeps at most one GLib timeout alive, replacing it on each restart so the work runs after a
 * pause.
 */
#include "lib/quiet.hh"

namespace lib {

Quiet::~Quiet() {
  if (source_) g_source_remove(source_);
}

bool Quiet::restart() {
  const bool was_pending = source_ != 0;
  if (was_pending) g_source_remove(source_);
  source_ = g_timeout_add(
      ms_,
      [](gpointer self) -> gboolean {
        auto* quiet = static_cast<Quiet*>(self);
        // Cleared first, so a restart from within the work starts a new timer and leaves this
        // source alone.
        quiet->source_ = 0;
        quiet->work_();
        return G_SOURCE_REMOVE;
      },
      this);
  return was_pending;
}

}  // namespace lib
