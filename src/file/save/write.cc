#include "file/save/write.hh"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file/save/encoding.hh"
#include "file/save/stamp.hh"

namespace file::save::write {

namespace {

namespace fs = std::filesystem;

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  /// Closes now, returning 0 or the error number.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes all bytes and flushes them; 0 or the error number.
int fill(int fd, std::span<const std::uint8_t> bytes, const Io& io) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = io.write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return io.sync(fd) == 0 ? 0 : errno;
}

// Creates the temporary file exclusively and without following a link planted under its name;
// a leftover of a dead process (or anything else under that name) is removed once.
int create_temporary(int folder, const std::string& name, mode_t mode, const Io& io) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = io.open_at(folder, name.c_str(), flags, mode);
  if (fd < 0 && errno == EEXIST) {
    ::unlinkat(folder, name.c_str(), 0);
    fd = io.open_at(folder, name.c_str(), flags, mode);
  }
  return fd;
}

FileResult<Stamp> stamp_now(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return FileError::from_errno(errno);
  return stamp_of(status);
}

FileResult<Stamp> write_in_place(const std::string& path, std::span<const std::uint8_t> bytes, const Io& io) {
  if (const int failure = write_synced(path, bytes, std::nullopt, io)) return FileError::from_errno(failure);
  return stamp_now(path);
}

}  // namespace

const Io& Io::system() {
  static const Io io{
      [](int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); },
      [](int file, const void* data, std::size_t size) { return ::write(file, data, size); },
      [](int file) { return ::fsync(file); },
  };
  return io;
}

std::string temporary_name(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  return "." + encoding::lossy_utf8(bytes) + "." + std::to_string(::getpid()) + ".saving";
}

int write_synced(const std::string& path, std::span<const std::uint8_t> bytes, std::optional<mode_t> permissions,
                 const Io& io) {
  Descriptor file(io.open_at(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.ok()) return errno;
  int failure = fill(file.get(), bytes, io);
  if (!failure && permissions && ::fchmod(file.get(), *permissions) != 0) failure = errno;
  const int closing = file.close();
  return failure ? failure : closing;
}

FileResult<Stamp> write_atomic(const std::string& path, std::span<const std::uint8_t> bytes, const Io& io) {
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;

  const fs::path given(path);
  const std::string folder_path = given.has_parent_path() ? given.parent_path().string() : ".";
  const std::string name = given.filename().string();
  const std::string temporary = temporary_name(path);

  Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The temporary file starts private; the old file's permissions are given to it through its
  // descriptor, never by path, so nothing planted in the folder can receive them.
  Descriptor file(folder.ok() ? create_temporary(folder.get(), temporary, existed ? 0600 : 0666, io) : -1);
  if (!file.ok()) return write_in_place(path, bytes, io);

  int failure = existed && ::fchmod(file.get(), old.st_mode & 07777) != 0 ? errno : 0;
  if (!failure) failure = fill(file.get(), bytes, io);
  const int closing = file.close();
  if (!failure) failure = closing;
  if (failure) {
    // Writing in place now could lose the document on a full disk: leave it as it was.
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return FileError::from_errno(failure);
  }

  if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
    const int renaming = errno;
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return FileError::from_errno(renaming);
  }
  // Makes the rename itself durable; the new file is in place even if this fails.
  ::fsync(folder.get());
  return stamp_now(path);
}

}  // namespace file::save::write
