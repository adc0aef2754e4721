// Opening web pages in the desktop's browser.
#pragma once

#include <string>
#include "lib/types.hh"

namespace app::browser {

/// Starts the desktop's URL opener with the address as its only argument; never waits, never fails.
void open(const std::string& address);

/// Registers `open_website`.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace app::browser

namespace help {

/// Whether an address may be opened: it begins with "https://" and holds no white space.
bool is_website(const std::string& address);
/// Opens the address in the browser when it is a website; otherwise nothing.
void open_website(const std::string& address);

}  // namespace help
