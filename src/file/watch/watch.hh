// Watching a window's document and its pictures for changes other programs make: one inotify
// watch per folder, so a file replaced by renaming another over it is seen, and one thread
// per watch that sends a single event once the changes have settled for 200 ms.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file/watch/settle.hh"
#include "lib/bridge/command.hh"

namespace file::watch {

/// Sends one event (name, payload) to the window that owns a watch; called on the watch's thread.
using Send = std::function<void(const std::string& event, const lib::bridge::Json& payload)>;

/// Where a document's changes show: the folder to watch and the file name to look for there.
struct Place {
  std::string folder;
  std::string name;
};

/// The place of a document path (canonical): a TextBundle folder and its text file's name, or
/// a file's folder and its name; nothing when the path cannot be resolved.
std::optional<Place> place(const std::string& path);

/// Whether a file name is `name`, both lower-cased with full Unicode case mapping (names that
/// are not UTF-8 compared with U+FFFD for their bad bytes).
bool is_named(const std::string& file_name, const std::string& name);

/// A running watch; dropping it stops its thread, and a burst still settling sends nothing.
class Watch {
public:
  struct Running;
  explicit Watch(std::shared_ptr<Running> running, std::string path);
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  /// The path the watch was made for, as it was given.
  const std::string& path() const { return path_; }

private:
  std::shared_ptr<Running> running_;
  std::string path_;
};

/// Watches a document (page form of its path): "file-changed" with that path after changes to
/// its file settle. Nothing when the path has no place or the folder cannot be watched.
std::unique_ptr<Watch> watch(const std::string& path, Send send);

/// Watches picture files (page form, as the page links them): "images-changed" with the sorted
/// paths of those that changed. Paths whose folder does not exist are dropped; nothing when no
/// folder is left to watch.
std::unique_ptr<Watch> watch_images(const std::vector<std::string>& paths, Send send);

}  // namespace file::watch
