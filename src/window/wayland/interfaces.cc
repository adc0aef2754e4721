/*
 * Collects interfaces by name, following the types in their requests and events to further ones.
 * of() tries the collected names first and reads the proxy's memory only when that fails; one
 * failure there clears the readable flag for good.
 */
#include "window/wayland/interfaces.hh"

#include <cstring>

#include <wayland-util.h>

namespace window::wayland {

namespace {

// The types of a message's arguments, one per argument of its signature.
template <typename Each>
void each_type(const wl_message& message, Each each) {
  if (!message.signature || !message.types) return;
  int argument = 0;
  for (const char* at = message.signature; *at; ++at) {
    // Digits and question marks in a signature have no entry in the types, so only argument
    // letters advance the index.
    if (std::strchr("aonsfhiu", *at)) each(message.types[argument++]);
  }
}

}  // namespace

void Interfaces::add(const wl_interface* interface) {
  std::lock_guard lock(lock_);
  add_locked(interface);
}

void Interfaces::add_locked(const wl_interface* interface) {
  if (!interface || !interface->name) return;
  auto [slot, added] = by_name_.try_emplace(interface->name, interface);
  if (!added) {
    // Interfaces refer to each other in circles; stopping at a known one of the same or newer
    // version ends the walk.
    if (slot->second == interface || slot->second->version >= interface->version) return;
    slot->second = interface;
  }
  const auto walk = [this](const wl_interface* named) { add_locked(named); };
  for (int i = 0; i < interface->method_count; ++i) each_type(interface->methods[i], walk);
  for (int i = 0; i < interface->event_count; ++i) each_type(interface->events[i], walk);
}

const wl_interface* Interfaces::find(const char* name) {
  if (!name) return nullptr;
  std::lock_guard lock(lock_);
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : found->second;
}

const wl_interface* Interfaces::of(const char* name, const void* proxy) {
  if (const wl_interface* known = find(name)) return known;
  const auto* interface = proxy ? *static_cast<const wl_interface* const*>(proxy) : nullptr;
  if (!interface || !name || !interface->name || std::strcmp(interface->name, name) != 0) {
    readable_ = false;
    return nullptr;
  }
  // No lock may be held here, as add() takes it itself.
  add(interface);
  return interface;
}

}  // namespace window::wayland
