#include "file/watch/modified.hh"

#include <cerrno>

#include <sys/stat.h>

#include "lib/page_path.hh"
#include "file/io/file_error.hh"
#include "file/io/stamp.hh"
#include "lib/bridge/dispatcher.hh"

namespace file::watch {

lib::bridge::Outcome file_modified(const lib::bridge::Args& args) {
  using file::io::FileError;
  const auto path = lib::path::of_page(args.required<std::string>("path"));
  if (!path) return lib::bridge::Failure{FileError::io(path.error().message).json()};
  struct stat status {};
  if (::stat(path.value().c_str(), &status) != 0) {
    // A missing file, or a missing folder on its way, is the one answer of "nothing there".
    if (errno == ENOENT || errno == ENOTDIR) return lib::bridge::Json(nullptr);
    return lib::bridge::Failure{FileError::from_errno(errno).json()};
  }
  return lib::bridge::Json(file::io::stamp_of(status));
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  dispatcher.add_async("file_modified", [](lib::bridge::Call& call) { return file_modified(call.args); });
}

}  // namespace file::watch
