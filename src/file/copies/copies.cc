/*
 * Writes numbered copies of a document into a folder beside it. keep_copy asks copy_folder_of for
 * that folder, creates it, looks for a free name and then hands over to copy_contents for a file
 * or copy_folder for a folder; copy_folder resolves the source once and lets copy_below walk it,
 * which again uses copy_contents for each file. Failures come back as values through every level,
 * and the command turns them into JSON for the page.
 */
#include "file/copies/copies.hh"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file/bundle/bundle.hh"
#include "file/io/inside.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/page_path.hh"

namespace file::copies {

namespace {

namespace fs = std::filesystem;
using io::FileError;
using io::FileResult;

FileError from_code(const std::error_code& code) { return FileError::from_errno(code.value()); }

bool is_there(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// Copies a file's bytes and permission bits to a new file; an existing target is refused.
FileResult<error::Done> copy_contents(const fs::path& from, const fs::path& to) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
  // keeps a terminal from becoming the controlling one. The type is checked afterwards on the open
  // descriptor, so the check and the reads concern the same file.
  const int source = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (source < 0) return FileError::from_errno(errno);
  struct stat status {};
  if (::fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
    // Something that opens but is not a regular file, such as a folder or a FIFO, is reported as
    // EINVAL.
    const int number = S_ISREG(status.st_mode) ? errno : EINVAL;
    ::close(source);
    return FileError::from_errno(number);
  }
  // O_EXCL makes the open fail when the name is taken, even by a link, so no existing file is
  // overwritten.
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777);
  if (target < 0) {
    // errno is saved first because close may change it.
    const int number = errno;
    ::close(source);
    return FileError::from_errno(number);
  }
  int number = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t count = ::read(source, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) number = errno;
    if (count <= 0) break;
    for (ssize_t done = 0; done < count && number == 0;) {
      // write may take less than asked: if 4096 of 65536 bytes go out, the next round starts at
      // chunk + 4096 with 61440 left. An error sets `number`, which ends this loop and then the
      // outer one.
      const ssize_t wrote = ::write(target, chunk + done, static_cast<std::size_t>(count - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) number = errno;
      else done += wrote;
    }
    if (number != 0) break;
  }
  // The mode given to open(2) is cut by the umask; the copy keeps the original's.
  if (number == 0 && ::fchmod(target, status.st_mode & 07777) != 0) number = errno;
  // Waits until the data has reached the disk before the copy is reported as done.
  if (number == 0 && ::fsync(target) != 0) number = errno;
  ::close(source);
  // A close can still report a failed write; an earlier error takes precedence, being the first
  // cause.
  if (::close(target) != 0 && number == 0) number = errno;
  if (number != 0) return FileError::from_errno(number);
  return error::Done{};
}

FileResult<error::Done> copy_below(const fs::path& from, const fs::path& to, const fs::path& inside, int depth) {
  std::error_code failure;
  fs::create_directories(to, failure);
  if (failure) return from_code(failure);
  fs::directory_iterator listing(from, failure);
  if (failure) return from_code(failure);
  for (const auto& entry : listing) {
    const fs::path target = to / entry.path().filename();
    // symlink_status looks at the link itself, so a linked folder is not entered as a directory;
    // it falls to the link branch, where it is left out for not being a regular file.
    const auto own = entry.symlink_status(failure);
    if (failure) return from_code(failure);
    if (fs::is_directory(own)) {
      // `from` itself is depth 0; folders found at depth 16 are left out without an error.
      if (depth >= bundle::deepest) continue;
      if (auto copied = copy_below(entry.path(), target, inside, depth + 1); !copied) return copied.error();
      continue;
    }
    if (fs::is_symlink(own)) {
      // A link is followed only to a file of the bundle itself; others are left out of the copy.
      const fs::path led = fs::canonical(entry.path(), failure);
      if (failure || !io::lies_in(led, inside) || !fs::is_regular_file(led, failure)) continue;
    }
    if (auto copied = copy_contents(entry.path(), target); !copied) return copied.error();
  }
  return error::Done{};
}

}  // namespace

// "/d/Note.md" gives "/d/Note", whether that folder exists or not. "/d/Note" without an extension
// would name itself, so it gives "/d/Note copies", as does "/d/Note.md" when "/d/Note" is a file.
// Only the name is worked out; nothing is created.
FileResult<std::string> copy_folder_of(const std::string& path) {
  const fs::path document(path);
  const fs::path parent = document.parent_path();
  const std::string stem = document.stem().string();
  if (parent.empty() || stem.empty() || !document.has_filename()) return FileError::io("No folder for the copies.");
  const fs::path candidate = parent / stem;
  struct stat status {};
  if (candidate == document || (::stat(candidate.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))) {
    return (parent / (stem + " copies")).string();
  }
  return candidate.string();
}

FileResult<error::Done> copy_folder(const std::string& from, const std::string& to) {
  std::error_code failure;
  // Resolved once at the top, so that links at every depth are measured against the whole source
  // folder.
  const fs::path inside = fs::canonical(from, failure);
  if (failure) return from_code(failure);
  return copy_below(from, to, inside, 0);
}

FileResult<std::string> keep_copy(const std::string& path, const std::string& name) {
  const auto folder = copy_folder_of(path);
  if (!folder) return folder.error();
  // The name must be a single path component: a slash or ".." would lead out of the copy folder,
  // and a zero byte would cut the path short in the system calls.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos || name == "." || name == "..") {
    return FileError::io("“" + name + "” cannot name a copy.");
  }
  std::error_code failure;
  fs::create_directories(folder.value(), failure);
  if (failure) return from_code(failure);
  const std::string extension = fs::path(path).extension().string();
  fs::path copy;
  // For "Note.md" and the name "Draft" this tries "Draft.md", "Draft 2.md", "Draft 3.md" and so
  // on; the number goes before the extension.
  for (std::uint64_t number = 1;; ++number) {
    const std::string numbered = number == 1 ? name : name + " " + std::to_string(number);
    // "." alone is no extension: the copy then has none either.
    copy = fs::path(folder.value()) / (extension.size() > 1 ? numbered + extension : numbered);
    // If another program takes the name of a file copy after this check, copy_contents fails with
    // EEXIST and does not overwrite it.
    if (!is_there(copy)) break;
  }
  struct stat status {};
  // stat follows links, so a linked document is copied as the file or folder it leads to.
  if (::stat(path.c_str(), &status) != 0) return FileError::from_errno(errno);
  const auto copied = S_ISDIR(status.st_mode) ? copy_folder(path, copy) : copy_contents(path, copy);
  if (!copied) return copied.error();
  return copy.string();
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  dispatcher.add_async("keep_copy", [](Call& call) -> Outcome {
    const auto path = lib::path::of_page(call.args.required<std::string>("path"));
    if (!path) return lib::bridge::Failure{FileError::io(path.error().message).json()};
    const auto kept = keep_copy(path.value(), lib::path::from_page(call.args.required<std::string>("name")));
    if (!kept) return lib::bridge::Failure{kept.error().json()};
    // The path of the copy is not sent to the page; success carries no value.
    return Outcome::none();
  });
}

}  // namespace file::copies
