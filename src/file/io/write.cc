#include "file/io/write.hh"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "file/io/encoding.hh"
#include "file/io/stamp.hh"

namespace file::io::write {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view suffix = ".saving";

// Beside a kept copy while its save in place runs: the new text's digest, its length, then the path.
constexpr std::string_view record_suffix = ".record";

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

// The process id in a name of our temporary pattern, ".NAME.PID.saving"; nothing for other names.
std::optional<pid_t> saver_of(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < 2 || dot + 1 == name.size() || name.size() - dot > 11) return std::nullopt;
  long pid = 0;
  for (const char c : name.substr(dot + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0 || pid > INT32_MAX) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool is_running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

// The text cut to at most `room` bytes on a character boundary, so it stays text.
std::string shortened(std::string text, std::size_t room) {
  if (text.size() <= room) return text;
  std::size_t keep = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (!encoding::next_char(text, at)) ++at;
    if (at > room) break;
    keep = at;
  }
  text.resize(keep);
  return text;
}

// The file's bytes as they are, read through its descriptor; 0 or the error number.
int read_all(int file, std::vector<std::uint8_t>& bytes) {
  std::uint8_t chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t count = ::pread(file, chunk, sizeof chunk, at);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return 0;
    bytes.insert(bytes.end(), chunk, chunk + count);
    at += count;
  }
}

std::string digest_of(std::span<const std::uint8_t> bytes) {
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
  std::string text = digest;
  g_free(digest);
  return text;
}

// Writes bytes into a new file and flushes them; the file is removed again on failure.
std::optional<FileError> put_new(int fd, const std::string& name, std::span<const std::uint8_t> bytes, const Io& io) {
  Descriptor file(fd);
  if (!file.ok()) return FileError::from_errno(errno);
  int failing = fill(file.get(), bytes, io);
  if (!failing) failing = file.close();
  if (!failing) return std::nullopt;
  ::unlink(name.c_str());
  return FileError::from_errno(failing);
}

/// The kept copy of a save in place and the record beside it.
struct Kept {
  std::string copy;
  std::string record;
};

// The record, then a copy of the old bytes, in the keep folder and named after the file, both
// flushed before a byte of the file changes. The record comes first and names the file, the old
// text and the new: a copy that is not yet whole shows the file was never touched.
FileResult<Kept> keep_old(const std::string& path, std::span<const std::uint8_t> old, std::span<const std::uint8_t> bytes, const Io& io) {
  std::error_code failure;
  fs::create_directories(io.keep_folder, failure);
  if (failure) return FileError::from_errno(failure.value());
  const std::string name = fs::path(path).filename().string();
  const std::span<const std::uint8_t> name_bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  std::string text = encoding::lossy_utf8(name_bytes);
  text = shortened(std::move(text), 200);
  Kept kept;
  kept.record = (fs::path(io.keep_folder) / (text + ".XXXXXX" + std::string(record_suffix))).string();
  const std::string lines =
      digest_of(bytes) + "\n" + std::to_string(bytes.size()) + "\n" + digest_of(old) + "\n" + std::to_string(old.size()) + "\n" + path;
  const int record = ::mkostemps(kept.record.data(), static_cast<int>(record_suffix.size()), O_CLOEXEC);
  if (auto failed = put_new(record, kept.record, {reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size()}, io)) return *failed;
  kept.copy = kept.record.substr(0, kept.record.size() - record_suffix.size());
  const int copy = ::open(kept.copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (auto failed = put_new(copy, kept.copy, old, io)) {
    ::unlink(kept.record.c_str());
    return *failed;
  }
  return kept;
}

// Reads a whole file by path, without following a link; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_path(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!file.ok() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  if (read_all(file.get(), bytes) != 0) return std::nullopt;
  return bytes;
}

// Writes `bytes` over the open file from its start and cuts it to their length; 0 or the error number.
int overwrite(int file, std::span<const std::uint8_t> bytes, const Io& io) {
  if (::lseek(file, 0, SEEK_SET) != 0) return errno;
  if (const int failure = fill(file, bytes, io)) return failure;
  if (::ftruncate(file, static_cast<off_t>(bytes.size())) != 0) return errno;
  return io.sync(file) == 0 ? 0 : errno;
}

// Writes over the file itself, for a folder that takes no new files. Its old text is kept in
// the keep folder and its new length reserved before a byte of it changes; a write that fails
// all the same puts the old text back, and only when that fails too is the copy left for the user.
FileResult<Stamp> write_in_place(const std::string& path, std::span<const std::uint8_t> bytes, int refusal, const Io& io) {
  if (io.keep_folder.empty()) return FileError::from_errno(refusal);
  Descriptor file(io.open_at(AT_FDCWD, path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0));
  if (!file.ok()) return FileError::from_errno(refusal);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return FileError::from_errno(refusal);
  std::vector<std::uint8_t> old;
  if (const int reading = read_all(file.get(), old)) return FileError::from_errno(reading);
  // Until the new text is on the disk, the record tells the next start which file the copy is of.
  const auto kept = keep_old(path, old, bytes, io);
  if (!kept) return kept.error();
  const auto settled = [&] {
    ::unlink(kept.value().record.c_str());
    ::unlink(kept.value().copy.c_str());
  };

  const auto length = static_cast<off_t>(bytes.size());
  if (length > status.st_size) {
    if (const int reserving = io.reserve(file.get(), length)) {
      // A reservation that got part-way may have lengthened the file.
      if (::ftruncate(file.get(), status.st_size) == 0) settled();
      return FileError::from_errno(reserving);
    }
  }
  int failure = overwrite(file.get(), bytes, io);
  if (failure) {
    if (overwrite(file.get(), old, io) == 0) {
      settled();
      return FileError::from_errno(failure);
    }
    return FileError::io(os_message(failure) + " The text the file held before is kept in “" + kept.value().copy + "”.");
  }
  failure = file.close();
  settled();
  if (failure) return FileError::from_errno(failure);
  return stamp_now(path);
}

}  // namespace

std::vector<TornSave> torn_saves(const std::string& keep_folder) {
  std::vector<TornSave> torn;
  std::error_code failure;
  std::vector<std::string> records;
  for (const auto& entry : fs::directory_iterator(keep_folder, failure)) {
    const std::string name = entry.path().string();
    if (name.ends_with(record_suffix) && entry.is_regular_file(failure)) records.push_back(name);
  }
  for (const auto& record : records) {
    const std::string copy = record.substr(0, record.size() - record_suffix.size());
    const auto forget = [&] {
      ::unlink(record.c_str());
      ::unlink(copy.c_str());
    };
    const auto text = read_path(record);
    if (!text) continue;
    std::vector<std::string> lines;
    std::string_view rest(reinterpret_cast<const char*>(text->data()), text->size());
    for (int i = 0; i < 4 && rest.find('\n') != std::string_view::npos; ++i) {
      lines.emplace_back(rest.substr(0, rest.find('\n')));
      rest.remove_prefix(rest.find('\n') + 1);
    }
    const auto old = read_path(copy);
    // A record cut short, or a copy not yet whole: the save stopped before the file changed.
    if (lines.size() < 4 || !old || std::to_string(old->size()) != lines[3] || digest_of(*old) != lines[2]) {
      forget();
      continue;
    }
    TornSave save{std::string(rest), copy};
    const auto now = read_path(save.path);
    // The file holds the whole old text or the whole new one: nothing needs saying.
    if (now && (*now == *old || (std::to_string(now->size()) == lines[1] && digest_of(*now) == lines[0]))) {
      forget();
      continue;
    }
    torn.push_back(std::move(save));
  }
  return torn;
}

void settle_torn_save(const TornSave& save, bool is_kept) {
  ::unlink((save.copy + std::string(record_suffix)).c_str());
  if (!is_kept) ::unlink(save.copy.c_str());
}

const Io& Io::system() {
  static const Io io{
      [](int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); },
      [](int file, const void* data, std::size_t size) { return ::write(file, data, size); },
      [](int file) { return ::fsync(file); },
      [](int file, off_t length) { return ::posix_fallocate(file, 0, length); },
      {},
  };
  return io;
}

std::string temporary_name(const std::string& path, std::size_t longest) {
  const std::string name = fs::path(path).filename().string();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  const std::string tail = "." + std::to_string(::getpid()) + std::string(suffix);
  const std::size_t room = longest > tail.size() + 2 ? longest - tail.size() - 1 : 1;
  return "." + shortened(encoding::lossy_utf8(bytes), room) + tail;
}

void remove_leftovers(int folder) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    const auto pid = saver_of(name);
    if (!pid || is_running(*pid)) continue;
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      stale.push_back(name);
    }
  }
  ::closedir(entries);
  for (const auto& name : stale) ::unlinkat(folder, name.c_str(), 0);
}

FileResult<Stamp> write_atomic(const std::string& path, std::span<const std::uint8_t> bytes, const Io& io) {
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;

  const fs::path given(path);
  const std::string folder_path = given.has_parent_path() ? given.parent_path().string() : ".";
  const std::string name = given.filename().string();

  Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) return FileError::from_errno(errno);
  remove_leftovers(folder.get());
  const long limit = ::fpathconf(folder.get(), _PC_NAME_MAX);
  const std::string temporary = temporary_name(path, limit > 0 ? static_cast<std::size_t>(limit) : 255);
  // The temporary file starts private; the old file's permissions are given to it through its
  // descriptor, never by path, so nothing planted in the folder can receive them.
  Descriptor file(create_temporary(folder.get(), temporary, existed ? 0600 : 0666, io));
  if (!file.ok()) {
    const int creating = errno;
    // Only a folder that refuses new files leaves writing in place; a full disk, quota or inode
    // table would make it lose the document.
    if ((creating == EACCES || creating == EPERM) && existed && S_ISREG(old.st_mode)) {
      return write_in_place(path, bytes, creating, io);
    }
    return FileError::from_errno(creating);
  }

  int failure = existed && ::fchmod(file.get(), old.st_mode & 07777) != 0 ? errno : 0;
  if (!failure) failure = fill(file.get(), bytes, io);
  const int closing = file.close();
  if (!failure) failure = closing;
  if (failure) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return FileError::from_errno(failure);
  }

  if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
    const int renaming = errno;
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    return FileError::from_errno(renaming);
  }
  // Makes the rename itself durable; the new file is in place even if this fails.
  io.sync(folder.get());
  return stamp_now(path);
}

}  // namespace file::io::write
