// Only the main thread's requests are looked at: GDK makes its own there, while the web view's
// and the graphics driver's threads share the library too and are forwarded as they come.
#include "window/wayland/interpose.hh"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <wayland-client-protocol.h>

#include "window/wayland/anchor_state.hh"
#include "window/wayland/interfaces.hh"

namespace {

using window::wayland::AnchorState;
using window::wayland::Interfaces;

// Static initialisation runs on the thread that starts the program.
const pthread_t main_thread = pthread_self();
bool on_main_thread() { return pthread_equal(pthread_self(), main_thread) != 0; }

AnchorState state;
Interfaces interfaces;

// The library has no getter for a proxy's interface, only for its class name: the interface is
// found by that name among those the requests named (from the display on). A proxy that cannot
// be read turns anchoring off for the rest of the run, and the user is told.
const wl_interface* interface_of(wl_proxy* proxy) {
  static std::once_flag seeded;
  std::call_once(seeded, [] { interfaces.add(&wl_display_interface); });
  const wl_interface* interface = interfaces.of(wl_proxy_get_class(proxy), proxy);
  if (!interface) {
    static std::once_flag told;
    std::call_once(told, [] {
      std::fprintf(stderr, "lumisoria: the Wayland library's objects cannot be read; windows are not anchored at their right edge\n");
    });
  }
  return interface;
}

bool is(wl_proxy* proxy, const char* name) {
  const char* own = wl_proxy_get_class(proxy);
  return own && std::strcmp(own, name) == 0;
}

std::uint32_t id_of(const void* proxy) { return proxy ? wl_proxy_get_id(static_cast<wl_proxy*>(const_cast<void*>(proxy))) : 0; }

// From this version of wl_surface a buffer's attach offset must be 0.
constexpr std::uint32_t offsets_refused_from = 5;

constexpr int max_arguments = 20;  // the library's own limit
constexpr std::size_t max_events = 16;

using Handler = void (*)(void);

wl_proxy* pointer = nullptr;
Handler gdk_events[max_events] = {};
Handler own_events[max_events] = {};
void* gdk_data = nullptr;

using Enter = void (*)(void*, wl_proxy*, std::uint32_t, wl_proxy*, wl_fixed_t, wl_fixed_t);
using Leave = void (*)(void*, wl_proxy*, std::uint32_t, wl_proxy*);
using MotionHandler = void (*)(void*, wl_proxy*, std::uint32_t, wl_fixed_t, wl_fixed_t);
using Frame = void (*)(void*, wl_proxy*);

void pointer_enter(void* data, wl_proxy* from, std::uint32_t serial, wl_proxy* surface, wl_fixed_t x, wl_fixed_t y) {
  if (on_main_thread()) state.pointer_enter(id_of(surface), x, y);
  reinterpret_cast<Enter>(gdk_events[0])(data, from, serial, surface, x, y);
}

void pointer_leave(void* data, wl_proxy* from, std::uint32_t serial, wl_proxy* surface) {
  if (on_main_thread()) state.pointer_leave();
  reinterpret_cast<Leave>(gdk_events[1])(data, from, serial, surface);
}

void pointer_motion(void* data, wl_proxy* from, std::uint32_t time, wl_fixed_t x, wl_fixed_t y) {
  if (on_main_thread()) state.pointer_motion(time, x, y);
  reinterpret_cast<MotionHandler>(gdk_events[2])(data, from, time, x, y);
}

// The version since which an event exists: the leading number of its signature, 0 when none.
int since_of(const char* signature) {
  int since = 0;
  for (; signature && *signature >= '0' && *signature <= '9'; ++signature) since = since * 10 + (*signature - '0');
  return since;
}

using AddListener = int (*)(wl_proxy*, void (**)(void), void*);

AddListener real_add_listener() {
  static const auto real = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
  return real;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
  const AddListener real = real_add_listener();
  if (!real) return -1;
  if (!on_main_thread() || pointer || !implementation || !is(proxy, "wl_pointer")) return real(proxy, implementation, data);
  const wl_interface* interface = interface_of(proxy);
  if (!interface || interface->event_count < 0 || std::size_t(interface->event_count) > max_events) {
    return real(proxy, implementation, data);
  }
  const int version = static_cast<int>(wl_proxy_get_version(proxy));
  for (std::size_t i = 0; i < max_events; ++i) {
    // GDK's table is read only as far as the events its pointer version can receive.
    const bool known = i < std::size_t(interface->event_count) && since_of(interface->events[i].signature) <= version;
    gdk_events[i] = own_events[i] = known ? implementation[i] : nullptr;
  }
  if (!gdk_events[0] || !gdk_events[1] || !gdk_events[2]) return real(proxy, implementation, data);
  pointer = proxy;
  gdk_data = data;
  own_events[0] = reinterpret_cast<Handler>(pointer_enter);
  own_events[1] = reinterpret_cast<Handler>(pointer_leave);
  own_events[2] = reinterpret_cast<Handler>(pointer_motion);
  return real(proxy, own_events, data);
}

__attribute__((visibility("default"))) wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, std::uint32_t opcode, const wl_interface* made,
                                                                        std::uint32_t version, std::uint32_t flags, ...) {
  wl_argument arguments[max_arguments] = {};
  interfaces.add(made);
  const wl_interface* interface = interface_of(proxy);
  if (!interface || opcode >= std::uint32_t(interface->method_count)) {
    // Its arguments cannot be told apart, so the request cannot be passed on.
    std::fprintf(stderr, "lumisoria: a Wayland request of an unknown object cannot be sent\n");
    std::abort();
  }
  va_list list;
  va_start(list, flags);
  int count = 0;
  for (const char* each = interface->methods[opcode].signature; *each && count < max_arguments; ++each) {
    switch (*each) {
      case 'a': arguments[count++].a = va_arg(list, wl_array*); break;
      case 'n':
      case 'o': arguments[count++].o = va_arg(list, wl_object*); break;
      case 's': arguments[count++].s = va_arg(list, const char*); break;
      case 'f': arguments[count++].f = va_arg(list, wl_fixed_t); break;
      case 'h': arguments[count++].h = va_arg(list, std::int32_t); break;
      case 'i': arguments[count++].i = va_arg(list, std::int32_t); break;
      case 'u': arguments[count++].u = va_arg(list, std::uint32_t); break;
      default: break;  // nullability marks and version digits take no argument
    }
  }
  va_end(list);
  if (!on_main_thread() || !interfaces.is_readable()) return wl_proxy_marshal_array_flags(proxy, opcode, made, version, flags, arguments);

  if (opcode == 2 && is(proxy, "xdg_wm_base")) {
    wl_proxy* xdg_surface = wl_proxy_marshal_array_flags(proxy, opcode, made, version, flags, arguments);
    if (xdg_surface) state.surface_made(wl_proxy_get_id(xdg_surface), id_of(arguments[1].o));
    return xdg_surface;
  }
  if (opcode == 3 && is(proxy, "xdg_surface")) {
    state.geometry(wl_proxy_get_id(proxy), arguments[2].i);
  } else if (opcode == 1 && is(proxy, "wl_surface")) {
    arguments[1].i += state.attach(wl_proxy_get_id(proxy), wl_proxy_get_version(proxy) < offsets_refused_from);
  }
  return wl_proxy_marshal_array_flags(proxy, opcode, made, version, flags, arguments);
}

__attribute__((visibility("default"))) int lumisoria_anchor_right(wl_surface* surface, int on) {
  if (!surface || !on_main_thread() || !interfaces.is_readable()) return 0;
  const std::uint32_t id = id_of(surface);
  if (on) {
    state.on(id);
    return 1;
  }
  const auto motion = state.off(id, pointer != nullptr);
  if (!motion) return 0;
  // The surface moved under a pointer that did not: GDK, and the page, learn where it now is.
  reinterpret_cast<MotionHandler>(gdk_events[2])(gdk_data, pointer, motion->time, motion->x, motion->y);
  if (gdk_events[5]) reinterpret_cast<Frame>(gdk_events[5])(gdk_data, pointer);
  return 1;
}

}  // extern "C"
