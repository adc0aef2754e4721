/*
 * Checks a registry of Wayland interface descriptions that is filled from the client library's own
 * tables. Adding one interface also makes known those its requests and events name, so a few
 * anchors cover many. Lookups go by name first, and a proxy's memory is consulted only when the
 * name is still unknown.
 */
#include "window/wayland/interfaces.hh"

#include <wayland-client-protocol.h>

#include <gtest/gtest.h>

namespace {

using window::wayland::Interfaces;

TEST(WaylandInterfaces, AreFoundByNameWithEveryOneTheirMessagesName) {
  Interfaces interfaces;
  // The display's own messages name wl_registry and wl_callback, so this single add makes all
  // three findable.
  interfaces.add(&wl_display_interface);
  EXPECT_EQ(interfaces.find("wl_display"), &wl_display_interface);
  EXPECT_EQ(interfaces.find("wl_registry"), &wl_registry_interface) << "made by a request";
  EXPECT_EQ(interfaces.find("wl_callback"), &wl_callback_interface);
  // A global is bound without a type in the message: it is known once a request names it.
  EXPECT_EQ(interfaces.find("wl_data_device_manager"), nullptr);
  interfaces.add(&wl_data_device_manager_interface);
  EXPECT_EQ(interfaces.find("wl_data_device"), &wl_data_device_interface);
  EXPECT_EQ(interfaces.find("wl_data_offer"), &wl_data_offer_interface) << "made by an event";
  EXPECT_EQ(interfaces.find("wl_surface"), &wl_surface_interface) << "named as an argument";
  EXPECT_EQ(interfaces.find(nullptr), nullptr);
  interfaces.add(nullptr);
}

TEST(WaylandInterfaces, KeepTheNewerOfTwoWithOneName) {
  static const wl_interface older = {"wl_seat", 1, 0, nullptr, 0, nullptr};
  static const wl_interface newer = {"wl_seat", 9, 0, nullptr, 0, nullptr};
  Interfaces interfaces;
  interfaces.add(&older);
  interfaces.add(&newer);
  // Adding the older one again shows that version 9 stays whichever order the two arrive in.
  interfaces.add(&older);
  EXPECT_EQ(interfaces.find("wl_seat"), &newer);
}

// Stand-ins for the library's proxies: the private layout starts with the interface.
struct Proxy {
  // Must stay the first member, since the lookup reads the interface pointer from the start of the
  // proxy.
  const wl_interface* interface;
};

TEST(WaylandInterfaces, OfAProxyAreFoundByItsClassAndOnlyThenReadFromItsLayout) {
  static const wl_interface other = {"wl_other", 1, 0, nullptr, 0, nullptr};
  const Proxy laid_out{&wl_compositor_interface};
  const Proxy changed{&other};  // a layout that no longer starts with the interface
  Interfaces interfaces;
  interfaces.add(&wl_display_interface);
  EXPECT_EQ(interfaces.of("wl_registry", &changed), &wl_registry_interface) << "known by name, nothing read";
  // wl_compositor is not known yet, so the pointer is read from the proxy and accepted because its
  // name matches the class.
  EXPECT_EQ(interfaces.of("wl_compositor", &laid_out), &wl_compositor_interface);
  EXPECT_EQ(interfaces.find("wl_surface"), &wl_surface_interface) << "what it names is known from then on";
  EXPECT_TRUE(interfaces.is_readable());
  // The pointer read here leads to an interface named wl_other, which does not match the class
  // asked for, so it is refused.
  EXPECT_EQ(interfaces.of("xdg_wm_base", &changed), nullptr);
  EXPECT_EQ(interfaces.of(nullptr, &laid_out), nullptr);
  EXPECT_FALSE(interfaces.is_readable()) << "anchoring stops";
  EXPECT_EQ(interfaces.of("wl_callback", &changed), &wl_callback_interface) << "known ones are still found";
}

}  // namespace
