#include "file/io/save.hh"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/page_path.hh"
#include "file/io/encoding.hh"
#include "file/io/file_error.hh"
#include "file/io/inside.hh"
#include "file/io/name.hh"
#include "file/io/save_lock.hh"
#include "file/io/stamp.hh"
#include "file/io/write.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/gobject_ptr.hh"
#include "lib/shell.hh"

namespace file::io {

namespace {

using lib::bridge::Args;
using lib::bridge::Bytes;
using lib::bridge::Failure;
using lib::bridge::Json;
using lib::bridge::Outcome;

Outcome failed(const FileError& failure) { return Failure{failure.json()}; }

FileError too_large(const std::string& path) { return FileError::io("“" + path + "” is larger than 1 GiB, too large to open."); }

// The native path of a path the page sent; only absolute paths in their plain form pass.
FileResult<std::string> native(const std::string& text) {
  auto path = lib::path::of_page(text);
  if (!path) return FileError::io(path.error().message);
  return path.value();
}

// More than one read may take: beyond any document, and a guard against files that never end.
constexpr off_t most_read = off_t{1} << 30;

struct Contents {
  Bytes bytes;
  Stamp stamp = 0;
  /// The modification time in milliseconds since 1970, for dates shown to the user; the stamp
  /// alone says whether the file changed.
  std::int64_t time = 0;
};

// Reads a whole regular file, taking the stamp from the open file before reading, so a change
// made while reading shows as a newer stamp later instead of being overwritten unnoticed.
// Opened without blocking and refused unless regular: a FIFO or a device would hold the worker.
FileResult<Contents> read_whole(const std::string& text) {
  const auto path = native(text);
  if (!path) return path.error();
  const int fd = ::open(path.value().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FileError::from_errno(errno);
  Contents contents;
  struct stat status {};
  std::optional<FileError> failure;
  if (::fstat(fd, &status) != 0) {
    failure = FileError::from_errno(errno);
  } else if (S_ISDIR(status.st_mode)) {
    failure = FileError::folder();
  } else if (!S_ISREG(status.st_mode)) {
    failure = FileError::io("“" + text + "” is not a regular file, so it cannot be opened.");
  } else if (status.st_size > most_read) {
    failure = too_large(text);
  } else {
    contents.stamp = stamp_of(status);
    contents.time = std::int64_t{status.st_mtim.tv_sec} * 1000 + status.st_mtim.tv_nsec / 1000000;
    contents.bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
      const ssize_t count = ::read(fd, chunk, sizeof chunk);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) failure = FileError::from_errno(errno);
      if (count <= 0) break;
      contents.bytes.insert(contents.bytes.end(), chunk, chunk + count);
      if (static_cast<off_t>(contents.bytes.size()) > most_read) {
        failure = too_large(text);
        break;
      }
    }
  }
  ::close(fd);
  if (failure) return *failure;
  return contents;
}

bool is_link(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Checks the stamp and writes, holding the file's lock so that two saves cannot interleave. A
// path that is a link is written through only `through_link`; otherwise the file written
// replaces the link itself and the file it led to stays as it was.
Outcome save(const std::string& text, std::span<const std::uint8_t> bytes, std::optional<Stamp> expected, const write::Io& io,
             bool through_link = true) {
  const auto path = native(text);
  if (!path) return failed(path.error());
  const std::string resolved = through_link || !is_link(path.value()) ? target(path.value()) : path.value();
  const SaveLock lock(resolved);
  if (!check(resolved, expected)) return failed(FileError::changed());
  auto written = write::write_atomic(resolved, bytes, io);
  if (!written) return failed(written.error());
  return Json(written.value());
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_visible_ascii(const std::string& value) {
  for (const char c : value) {
    if (!((c >= ' ' && c <= '~') || c == '\t')) return false;
  }
  return true;
}

// The percent-decoded path header: "%" and two hexadecimal digits give one byte, "+" stays "+".
std::optional<std::string> path_header(const Args& args) {
  const auto header = args.header("path");
  if (!header || !is_visible_ascii(*header)) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < header->size(); ++i) {
    if ((*header)[i] != '%') {
      path += (*header)[i];
      continue;
    }
    if (i + 2 >= header->size()) return std::nullopt;
    const int high = hex_digit((*header)[i + 1]);
    const int low = hex_digit((*header)[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(path.data()), path.size());
  if (!encoding::is_utf8(bytes) || path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

// The expected stamp header: absent or empty means no check; anything else must be a decimal
// stamp, since skipping the check on a garbled one could overwrite a newer file unseen.
FileResult<std::optional<Stamp>> expected_header(const Args& args) {
  const auto header = args.header("expected");
  if (!header || header->empty()) return std::optional<Stamp>();
  const FileError malformed = FileError::io("The expected modification stamp is not a number.");
  std::string_view digits(*header);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return malformed;
  Stamp stamp = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return malformed;
    const auto digit = static_cast<Stamp>(c - '0');
    if (stamp > (UINT64_MAX - digit) / 10) return malformed;
    stamp = stamp * 10 + digit;
  }
  return std::optional<Stamp>(stamp);
}

// Whether the request came as JSON arguments rather than as a raw body, by the transport's rule.
bool is_json_request(const Args& args) {
  const auto type = args.header("content-type");
  return !type || type->starts_with("application/json") || type->starts_with("text/plain");
}

}  // namespace

Outcome read_file(const Args& args) {
  auto contents = read_whole(args.required<std::string>("path"));
  if (!contents) return failed(contents.error());
  auto decoded = encoding::decode(contents.value().bytes);
  if (!decoded) return failed(FileError::not_text());
  // Whether the path itself is a link: a document opened through one may be saved through it.
  const bool link = is_link(native(args.required<std::string>("path")).value());
  return Json{{"text", std::move(decoded->text)},
              {"modified", contents.value().stamp},
              {"time", contents.value().time},
              {"encoding", std::move(decoded->encoding)},
              {"link", link}};
}

Outcome write_file(const Args& args, const write::Io& io) {
  const auto path = args.required<std::string>("path");
  const auto text = args.required<std::string>("text");
  const auto expected = args.optional<Stamp>("expected");
  const auto name = args.optional<std::string>("encoding").value_or("utf-8");
  // A misspelt name would silently write UTF-8 into a file the user keeps in another encoding.
  if (!encoding::is_known(name)) return failed(FileError::io("“" + name + "” is not an encoding Lumisoria can write."));
  // Encoding comes first, so an unwritable character is reported even for a changed file.
  auto encoded = encoding::encode(text, name);
  if (const auto* refused = std::get_if<encoding::Unencodable>(&encoded)) {
    return failed(FileError::not_encodable(refused->character));
  }
  // A document opened as a plain file never writes into a file a link that took its place leads to.
  const bool through_link = args.optional<bool>("link").value_or(false);
  return save(path, std::get<Bytes>(encoded), expected, io, through_link);
}

Outcome read_bytes(const Args& args) {
  auto contents = read_whole(args.required<std::string>("path"));
  if (!contents) return failed(contents.error());
  Bytes reply = std::move(contents.value().bytes);
  for (int shift = 0; shift < 64; shift += 8) {
    reply.push_back(static_cast<std::uint8_t>(contents.value().stamp >> shift));
  }
  return reply;
}

Outcome write_bytes(const Args& args, const write::Io& io) {
  if (is_json_request(args)) return failed(FileError::io("No bytes to write."));
  const auto path = path_header(args);
  if (!path) return failed(FileError::io("No path to write to."));
  const auto expected = expected_header(args);
  if (!expected) return failed(expected.error());
  // A picture written into an `assets` folder must not follow a link out of it.
  if (const auto native_path = native(*path); native_path && !stays_in_assets(native_path.value()))
    return failed(FileError::io("“" + *path + "” leads outside its assets folder."));
  return save(*path, args.body(), expected.value(), io);
}

write::Io io_of(const lib::Shell& shell) {
  write::Io io = write::Io::system();
  lib::GCharPtr folder(g_build_filename(g_get_user_data_dir(), shell.context().manifest.identifier.c_str(), "kept", nullptr));
  io.keep_folder = folder.get();
  return io;
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  dispatcher.add_async("read_file", [](Call& call) { return read_file(call.args); });
  dispatcher.add_async("write_file", [](Call& call) { return write_file(call.args, io_of(call.shell)); });
  dispatcher.add_async("read_bytes", [](Call& call) { return read_bytes(call.args); });
  dispatcher.add_async("write_bytes", [](Call& call) { return write_bytes(call.args, io_of(call.shell)); });
  dispatcher.add_async("free_name", [](Call& call) { return name::free_name(call.args); });
}

}  // namespace file::io
