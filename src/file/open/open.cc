#include "file/open/open.hh"

#include <filesystem>
#include <system_error>

#include "lib/shell.hh"
#include "window/documents/documents.hh"

namespace file::open {

std::optional<std::string> from_arguments(const std::vector<std::string>& arguments, const std::string& folder) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty() || argument.starts_with('-')) continue;
    std::filesystem::path path(argument);
    if (path.is_relative()) path = std::filesystem::path(folder) / path;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path.lexically_normal().string();
  }
  return std::nullopt;
}

void open_path(lib::Shell& shell, const std::string& path, const std::optional<std::string>&) {
  // Until several windows exist, the front window takes the path when its page asks for it.
  auto documents = shell.states().find<window::documents::Documents>();
  if (!documents) return;
  std::lock_guard lock(documents->lock);
  documents->entries[documents->front].waiting = path;
}

}  // namespace file::open
