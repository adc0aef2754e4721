// The application context: manifest, permission grants, embedded resources and the window icon.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/resources.hh"

namespace lib {

/// The manifest's window entry, from which every document window is made.
struct WindowEntry {
  std::string label;
  std::string page;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool visible = false;
};

/// How the program checks what it installs as an update.
struct UpdaterEntry {
  std::string public_key;  ///< the minisign public key, as the manifest holds it
  bool require_signed_version = true;
};

/// The product's identity, its one window entry and its updater's settings.
struct Manifest {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  WindowEntry window;
  UpdaterEntry updater;
};

/// Which windows may call which shell operations ("component|operation").
struct Grants {
  std::vector<std::string> window_patterns;
  std::map<std::string, std::set<std::string>> operations;

  /// Whether a window of this label may call the operation of the component.
  bool allows(const std::string& label, const std::string& component, const std::string& operation) const;
};

/// Everything the shell is built from; made once and never changed.
struct Context {
  Manifest manifest;
  Grants grants;
  Resources resources;
  std::vector<std::uint8_t> icon_rgba;  ///< 32 x 32 pixels, 8-bit RGBA
  static constexpr int icon_size = 32;
};

/// Builds the context from what is compiled into the program; throws when that is broken.
Context inner();

/// Parses a manifest; throws on a missing or mistyped field, an updater without a key among them.
Manifest parse_manifest(const std::string& json_text);
/// Parses a grant table; throws on a malformed one.
Grants parse_grants(const std::string& json_text);

/// Whether a label matches a pattern in which "*" stands for any run of characters.
bool label_matches(const std::string& pattern, const std::string& label);

/// Runs the builder on a thread of its own with an 8 MiB stack and waits for it.
/// Nothing when the builder failed; `thread_failed` is set when the thread could not start.
std::optional<Context> build_on_own_thread(const std::function<Context()>& builder, bool* thread_failed = nullptr);

/// The context from a builder run on its own thread; the process ends with status 101 and one
/// line on standard error when the builder fails.
Context context_or_exit(const std::function<Context()>& builder);

/// The stack size of the context thread.
inline constexpr std::size_t context_stack_size = 8u * 1024u * 1024u;

}  // namespace lib
