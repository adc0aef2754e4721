#include "file/watch/modified.hh"

#include <cerrno>

#include <sys/stat.h>

#include "file/bundle/bundle.hh"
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
  if (S_ISDIR(status.st_mode)) {
    // A TextBundle's stamp is its text file's: that is what the page wrote and compares.
    const auto text = file::bundle::text_name(path.value());
    if (!text) return lib::bridge::Failure{text.error().json()};
    const std::string file = path.value() + (path.value().ends_with('/') ? "" : "/") + text.value();
    if (::stat(file.c_str(), &status) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return lib::bridge::Json(nullptr);
      return lib::bridge::Failure{FileError::from_errno(errno).json()};
    }
  }
  return lib::bridge::Json(file::io::stamp_of(status));
}

}  // namespace file::watch
