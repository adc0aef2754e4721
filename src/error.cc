/*
 * Turns GLib, system and lock failures into one-message Error values.
 */
#include "error.hh"

namespace error {

// Only reads the GError; freeing it stays with the caller.
Error from_glib(const GError* failure) { return Error(failure ? failure->message : "unknown failure"); }

Error from_system(const std::system_error& failure) { return Error(failure.code().message()); }

Error poisoned_lock() { return Error("poisoned lock: another task failed inside"); }

}  // namespace error
