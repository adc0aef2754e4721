// The watches of each document window: its document and its pictures, made off the main thread
// and replaced when the page names another document or other pictures.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "file/watch/watch.hh"
#include "lib/types.hh"

namespace file::watch {

/// The watches of the process by window label, one shared state.
struct Watches {
  struct Owned {
    std::unique_ptr<Watch> document;
    std::unique_ptr<Watch> images;
    std::optional<std::string> path;  ///< the document path last asked for
    std::uint64_t asked = 0;          ///< counts requests, so only the latest one's watch is kept
    std::uint64_t images_asked = 0;
  };
  std::mutex lock;
  std::map<std::string, Owned> windows;
};

/// The window shows another document (or none): its document watch follows, on a worker.
void follow(lib::Shell& shell, const std::string& label, const std::optional<std::string>& path);

/// A window is gone: its watches stop.
void forget(lib::Shell& shell, const std::string& label);

/// Registers `watch_images` {paths} and `file_modified` {path}.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::watch
