// The protocol interfaces the program's requests have named, by name: where the interposer finds
// a request's signature through the library's public calls alone, whatever the layout of its
// private proxy structure.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

struct wl_interface;

namespace window::wayland {

/// Interfaces by name, each with those its requests and events name (so the interfaces of
/// objects an event makes are known too); of two with one name the newer version is kept.
/// Safe on any thread.
class Interfaces {
public:
  /// Adds an interface and every one it reaches.
  void add(const wl_interface* interface);
  /// The interface of that name, or null.
  const wl_interface* find(const char* name);
  /// The interface of a proxy of that class: found by name, else the one its first field points
  /// to when that carries the name (the library's private layout), else null, and from then on
  /// the proxies count as unreadable.
  const wl_interface* of(const char* name, const void* proxy);
  /// Whether every proxy asked about so far could be read.
  bool is_readable() const { return readable_; }

private:
  void add_locked(const wl_interface* interface);
  std::mutex lock_;
  std::map<std::string, const wl_interface*> by_name_;
  std::atomic<bool> readable_ = true;
};

}  // namespace window::wayland
