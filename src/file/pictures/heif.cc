/*
 * Hands a page the bytes of a decoder module that the user may have put in the application's
 * configuration folder. An empty result stands for a missing, unreadable or irregular file alike,
 * so there is no separate error to handle.
 */
#include "file/pictures/heif.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "lib/bridge/dispatcher.hh"
#include "lib/context.hh"
#include "lib/gobject_ptr.hh"
#include "lib/shell.hh"

namespace file::heif {

lib::bridge::Bytes own_module(const std::string& folder) {
  lib::bridge::Bytes bytes;
  if (folder.empty()) return bytes;
  lib::GCharPtr path(g_build_filename(folder.c_str(), "libheif.wasm", nullptr));
  // Only a regular file is read: a pipe of that name would block the task for ever.
  const int descriptor = ::open(path.get(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return bytes;
  struct stat status {};
  // The check asks the open descriptor, not the path, so it concerns the very file that is read
  // even if the name is replaced meanwhile.
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
      if (count < 0) {
        // Bytes read before a failure are dropped, or half a module would pass for a whole one.
        bytes.clear();
        break;
      }
      if (count == 0) break;
      bytes.insert(bytes.end(), buffer, buffer + count);
    }
  }
  ::close(descriptor);
  return bytes;
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_async("own_heif", [](lib::bridge::Call& call) -> lib::bridge::Outcome {
    const char* base = g_get_user_config_dir();
    if (!base) return lib::bridge::Bytes{};
    lib::GCharPtr folder(g_build_filename(base, call.shell.context().manifest.identifier.c_str(), nullptr));
    return own_module(folder.get());
  });
}

}  // namespace file::heif
