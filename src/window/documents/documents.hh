// The registry of document windows: which exist, which is in front, what each shows.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "lib/hook.hh"
#include "lib/types.hh"

namespace window::documents {

/// A window's place in physical pixels: outer position, outer size and inner (content) size.
struct WindowPlace {
  std::int32_t x = 0, y = 0;
  std::uint32_t outer_width = 0, outer_height = 0;
  std::uint32_t inner_width = 0, inner_height = 0;
  bool operator==(const WindowPlace&) const = default;
};

/// What the registry knows of one document window.
struct Document {
  std::optional<std::string> path;     ///< what the window shows, as its page reported it
  bool untouched = true;               ///< no file, no edits, empty text: a path may be opened in it
  std::optional<std::string> opened;   ///< the path waiting for the page to take it
  bool taken = false;                  ///< the page has asked, so later paths go as "open-file"
  std::optional<std::string> opening;  ///< handed to the page, which has not reported it shown yet
  std::optional<std::string> stopped;  ///< the page died while opening it: told, never reopened
  std::optional<WindowPlace> kept_place;
  bool preview = false;
  std::vector<std::string> replaces;
};

/// Where `open_path` sends a path.
struct Route {
  enum class Kind {
    forward,  ///< a window shows it already: bring that one forward
    fresh,    ///< no window can take it: make a new one
    waiting,  ///< claimed a window whose page has not asked yet: it takes it with `take_opened_file`
    event,    ///< claimed a window whose page has asked: send it "open-file"
  };
  Kind kind;
  std::string label;  ///< empty for `fresh`
};

/// The registry, one per process. Every field is guarded by `lock`, which is held only to read
/// and write fields: never while waiting for the main thread, asking the shell about a window or
/// touching the file system. The operations below expect the caller to hold it.
struct Documents {
  std::mutex lock;
  std::optional<std::string> front = "main";
  std::map<std::string, Document> windows{{"main", Document{}}};
  std::optional<WindowPlace> closed_place;
  std::uint32_t next_number = 1;
  bool quitting = false;
  bool relaunch = false;

  /// Chooses the label of a new window ("main" when free, else the next "document-N") and
  /// registers it for the path it is made for.
  std::string order(const std::optional<std::string>& path);
  /// Forgets a destroyed window and picks another front window; whether the program is quitting.
  bool forget(const std::string& label);
  /// Makes a registered window the front one.
  void focus(const std::string& label);
  /// Takes the path a window waits for, once; without one the window counts as empty again.
  std::optional<std::string> take_opened(const std::string& label);
  /// Decides where a path goes and claims an untouched window for it.
  Route route(const std::string& text, const std::optional<std::string>& caller);
  /// Every registered label but the given one.
  std::vector<std::string> others(const std::optional<std::string>& label) const;
  /// The window a quit closes next: the front one, else any, else none.
  std::optional<std::string> next_to_close() const;
  /// The page reported what it shows: a path it was opening is no longer being opened.
  void reported(const std::string& label, const std::optional<std::string>& path, bool untouched);
  /// A page that is loading again gets its document path back through `take_opened_file`, unless
  /// it died while opening that path: then it starts empty and is told, once, by `take_stopped`.
  void reloading(const std::string& label);
  /// The path the window's last page died opening, once.
  std::optional<std::string> take_stopped(const std::string& label);
};

/// The registry of the process.
Documents& of(lib::Shell& shell);

/// The front document window, or null (main thread).
lib::Window* front(lib::Shell& shell);
/// Every registered label but the given one (any thread).
std::vector<std::string> others(lib::Shell& shell, const std::optional<std::string>& label);
/// The normal place of a window: its kept place while it is a note, else its current place when it
/// is neither maximized, full screen nor minimized (main thread).
std::optional<WindowPlace> normal_place(lib::Shell& shell, const std::string& label);
/// The current place of a shown window, or none (main thread).
std::optional<WindowPlace> place_of(lib::Window& window);

/// Registers `take_opened_file`, `set_document` and `close_cancelled`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

/// A window asked to close: remembers its normal place. A page that stopped answering while it
/// opens a file cannot take the request, so it is ended and the window closes without asking.
void closing(lib::Shell& shell, lib::Window& window);
/// Announced when a window is gone while quitting; the root asks the next one to close there.
inline lib::Hook<lib::Shell&> closed_while_quitting;

/// A window was destroyed: forgets it and, while quitting, announces `closed_while_quitting`.
void destroyed(lib::Shell& shell, const std::string& label);
/// A window gained the focus.
void focused(lib::Shell& shell, const std::string& label);
/// A window's web process died: its page loads again with the document it showed.
void page_gone(lib::Shell& shell, lib::Window& window);

}  // namespace window::documents
