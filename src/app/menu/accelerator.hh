// The shell's accelerator strings ("CmdOrCtrl+Shift+S") and catalogue labels ("Save &As…") in
// the forms GTK takes.
#pragma once

#include <string>

#include <gdk/gdk.h>

#include "error.hh"

namespace app::menu {

/// A key and its modifiers as GTK's accelerator groups take them.
struct Accel {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
  bool operator==(const Accel&) const = default;
};

/// Reads an accelerator string: modifiers `CmdOrCtrl` (also `CommandOrControl`, `Ctrl`,
/// `Control`), `Alt`, `Shift`, `Super`, then one key name of the web side's table. A function
/// key the web side takes but GDK has none for (F0, F36 to F99) gives key 0: nothing to bind.
error::Result<Accel> parse_accelerator(const std::string& text);

/// A catalogue label in GTK's mnemonic form: "&x" marks the access key as "_x", "&&" is a
/// literal "&", and a literal "_" is doubled.
std::string mnemonic_label(const std::string& label);

/// A text shown as written (a file name) in the catalogue's label form: every "&" doubled.
std::string literal_label(const std::string& text);

}  // namespace app::menu
