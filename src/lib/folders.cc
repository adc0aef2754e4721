/*
 * Finds the program's configuration folder and reads or writes small files whole, reporting
 * failure through an empty optional or false instead of an exception.
 */
#include "lib/folders.hh"

#include <glib.h>
#include <glib/gstdio.h>

#include "lib/gobject_ptr.hh"

namespace lib {

std::optional<std::string> config_folder(const std::string& identifier) {
  const char* base = g_get_user_config_dir();
  // An empty identifier would otherwise yield the user's shared configuration folder itself.
  if (!base || !*base || identifier.empty()) return std::nullopt;
  GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
  return std::string(path.get());
}

std::optional<std::string> read_small_file(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  // Takes ownership before the copy, so GLib's buffer is freed even if building the string throws.
  GCharPtr owned(contents);
  return std::string(contents, length);
}

bool write_small_file(const std::string& folder, const std::string& name, const std::string& text) {
  if (g_mkdir_with_parents(folder.c_str(), 0777) != 0) return false;
  GCharPtr path(g_build_filename(folder.c_str(), name.c_str(), nullptr));
  // GLib writes a temporary file and renames it over the target, so a failed write does not leave
  // a half-written file under the final name.
  return g_file_set_contents(path.get(), text.data(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace lib
