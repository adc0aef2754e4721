/*
 * Turns accelerator strings into a GDK key and modifier mask, and catalogue labels into GTK's
 * mnemonic form. `parse_accelerator` cuts the text at each "+": every part before the last must be
 * a modifier, and the last is tried as a function key, then as a letter, digit or named key. The
 * two label functions are meant to be chained: text from outside goes through `literal_label`
 * first, so that `mnemonic_label` later gives its "&" back unchanged.
 */
#include "app/menu/accelerator.hh"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>

namespace app::menu {

namespace {

// Named keys of the web side's combinations, plus the spellings the shell's form also allows.
constexpr std::array<std::pair<std::string_view, guint>, 22> named_keys{{
    {"ArrowUp", GDK_KEY_Up},
    {"ArrowDown", GDK_KEY_Down},
    {"ArrowLeft", GDK_KEY_Left},
    {"ArrowRight", GDK_KEY_Right},
    {"Up", GDK_KEY_Up},
    {"Down", GDK_KEY_Down},
    {"Left", GDK_KEY_Left},
    {"Right", GDK_KEY_Right},
    {"Enter", GDK_KEY_Return},
    {"Tab", GDK_KEY_Tab},
    {"Space", GDK_KEY_space},
    {"Equal", GDK_KEY_equal},
    {"Minus", GDK_KEY_minus},
    {"Comma", GDK_KEY_comma},
    {"Period", GDK_KEY_period},
    {"Slash", GDK_KEY_slash},
    {"Backslash", GDK_KEY_backslash},
    {"Semicolon", GDK_KEY_semicolon},
    {"Quote", GDK_KEY_apostrophe},
    {"BracketLeft", GDK_KEY_bracketleft},
    {"BracketRight", GDK_KEY_bracketright},
    {"Backquote", GDK_KEY_grave},
}};

// Names match by exact case. An empty part matches none, so "Ctrl++S" is refused at its second
// part.
std::optional<GdkModifierType> modifier_of(std::string_view part) {
  if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control") return GDK_CONTROL_MASK;
  if (part == "Alt") return GDK_MOD1_MASK;
  if (part == "Shift") return GDK_SHIFT_MASK;
  if (part == "Super") return GDK_SUPER_MASK;
  return std::nullopt;
}

guint key_of(std::string_view part) {
  if (part.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(part[0]);
    // "S" and "s" give the same lower-case key; Shift counts only when written as a modifier.
    if (std::isalpha(c)) return gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(c)));
    if (std::isdigit(c)) return GDK_KEY_0 + static_cast<guint>(c - '0');
    return 0;
  }
  for (const auto& [name, key] : named_keys) {
    if (name == part) return key;
  }
  return 0;
}

// The page's table takes "F" and one or two digits; GDK has keys for F1 to F35 only.
std::optional<guint> function_key_of(std::string_view part) {
  // None means "not a function key" and sends the caller on to `key_of`, which is how a lone "F"
  // becomes the letter.
  if (part.size() < 2 || part.size() > 3 || part[0] != 'F') return std::nullopt;
  unsigned number = 0;
  const auto [end, failure] = std::from_chars(part.data() + 1, part.data() + part.size(), number);
  if (failure != std::errc{} || end != part.data() + part.size() || !std::isdigit(static_cast<unsigned char>(part[1]))) {
    return std::nullopt;
  }
  // F12 gives GDK_KEY_F1 + 11; F0 and F36 give 0, which is a successful answer here, unlike the 0
  // of `key_of`.
  return number >= 1 && number <= 35 ? GDK_KEY_F1 + number - 1 : 0;
}

}  // namespace

error::Result<Accel> parse_accelerator(const std::string& text) {
  const auto refuse = [&] { return error::Error("invalid accelerator \"" + text + "\""); };
  Accel accel;
  std::string_view rest(text);
  while (true) {
    const auto plus = rest.find('+');
    // A last part of "+" alone would be an empty key name; "Plus" is not among the key names.
    const std::string_view part = rest.substr(0, plus);
    if (plus == std::string_view::npos) {
      if (const auto function_key = function_key_of(part)) {
        // A function key GDK lacks stays the page's own: taken, with nothing bound natively.
        accel.key = *function_key;
        return accel;
      }
      accel.key = key_of(part);
      // GTK has the last word on the pair: an arrow key without a modifier, for one, is refused.
      if (accel.key == 0 || !gtk_accelerator_valid(accel.key, accel.mods)) return refuse();
      return accel;
    }
    const auto modifier = modifier_of(part);
    // A modifier given twice is refused, also under two names: "Ctrl+CmdOrCtrl+S" sets the same
    // bit again.
    if (!modifier || (accel.mods & *modifier)) return refuse();
    accel.mods = GdkModifierType(accel.mods | *modifier);
    rest.remove_prefix(plus + 1);
  }
}

std::string mnemonic_label(const std::string& label) {
  std::string out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < label.size()) {
      // "Save &As" becomes "Save _As". A "&" at the very end marks nothing and is kept as it is.
      ++i;
      if (label[i] == '&') {
        out += '&';
      } else {
        out += '_';
        // An underscore as access key needs the marker and its own doubling: "&_x" becomes "___x".
        if (label[i] == '_') out += '_';
        out += label[i];
      }
    } else {
      out += c;
    }
  }
  return out;
}

// "R&D_1" becomes "R&&D_1" here, and `mnemonic_label` turns that into "R&D__1", which GTK shows as
// written.
std::string literal_label(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

}  // namespace app::menu
