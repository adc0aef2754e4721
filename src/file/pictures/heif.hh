// A HEIC decoder module of the user's own, from the application's configuration folder.
#pragma once

#include <string>

#include "lib/bridge/command.hh"

namespace file::heif {

/// The whole content of "libheif.wasm" in a folder; no bytes when it cannot be read.
lib::bridge::Bytes own_module(const std::string& folder);

/// Registers `own_heif` as an asynchronous command.
void register_commands(lib::bridge::Dispatcher& dispatcher);

}  // namespace file::heif
