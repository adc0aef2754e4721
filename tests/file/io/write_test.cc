#include "file/io/write.hh"

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file/io/scratch.hh"
#include "file/io/stamp.hh"

namespace {

using file::io::write::Io;
using file::io::write::temporary_name;
using file::io::write::write_atomic;
using namespace file::io::testing;

// The real calls, except that writes fail with `number`, after `first_part` bytes if given.
Io failing_writes(int number, std::size_t first_part = 0) {
  Io io = Io::system();
  auto calls = std::make_shared<int>(0);
  io.write = [number, first_part, calls](int fd, const void* data, std::size_t size) -> ssize_t {
    // A partly full disk takes some bytes, then refuses the rest.
    if ((*calls)++ == 0 && first_part > 0) return ::write(fd, data, std::min(size, first_part));
    errno = number;
    return -1;
  };
  return io;
}

TEST(WriteAtomic, NamesTheTemporaryFileAfterTheFileAndProcess) {
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(temporary_name("/docs/notes.md"), ".notes.md." + pid + ".saving");
  EXPECT_EQ(temporary_name("/docs/b\xFFr.md"), ".b\uFFFDr.md." + pid + ".saving");
  // A name near the limit gets a shorter temporary name, cut between characters.
  const std::string shortened = temporary_name("/docs/" + std::string(250, 'a'));
  EXPECT_EQ(shortened, "." + std::string(255 - pid.size() - 9, 'a') + "." + pid + ".saving");
  EXPECT_EQ(temporary_name("/docs/" + std::string(100, 'a') + "\u00e9\u00e9", 112 + pid.size()),
            "." + std::string(100, 'a') + "\u00e9." + pid + ".saving");
}

TEST(WriteAtomic, ReplacesTheFileAndReturnsItsStamp) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "old text");
  const auto written = write_atomic(path, bytes_of("new text"));
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(slurp(path), "new text");
  EXPECT_EQ(written.value(), file::io::stamp_of(status_of(path)));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"});
}

TEST(WriteAtomic, SyncsTheFolderAfterTheRename) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "old");
  Io io = Io::system();
  std::vector<std::string> synced;  // what each flush saw: a file, or the folder and the text in place
  io.sync = [&](int fd) {
    struct stat status {};
    ::fstat(fd, &status);
    synced.push_back(S_ISDIR(status.st_mode) ? "folder with " + slurp(path) : "file");
    return ::fsync(fd);
  };
  ASSERT_TRUE(write_atomic(path, bytes_of("new"), io));
  EXPECT_EQ(synced, (std::vector<std::string>{"file", "folder with new"}));
}

TEST(WriteAtomic, KeepsPermissionsAndCreatesNewFilesByTheUmask) {
  Scratch folder;
  for (const mode_t mode : {0600, 0640, 0755}) {
    const auto path = folder / ("kept" + std::to_string(mode));
    put(path, "old");
    ::chmod(path.c_str(), mode);
    ASSERT_TRUE(write_atomic(path, bytes_of("new")));
    EXPECT_EQ(status_of(path).st_mode & 07777, mode);
  }
  const mode_t previous = ::umask(027);
  const auto created = write_atomic(folder / "fresh.md", bytes_of("new"));
  ::umask(previous);
  ASSERT_TRUE(created);
  EXPECT_EQ(status_of(folder / "fresh.md").st_mode & 07777, 0640u);
}

TEST(WriteAtomic, NeverFollowsALinkPlantedUnderTheTemporaryName) {
  Scratch folder;
  const auto path = folder / "notes.md";
  const auto victim = folder / "victim";
  put(path, "old");
  put(victim, "precious");
  ::chmod(victim.c_str(), 0600);
  ::chmod(path.c_str(), 0666);
  ASSERT_EQ(::symlink(victim.c_str(), (folder / temporary_name(path)).c_str()), 0);

  ASSERT_TRUE(write_atomic(path, bytes_of("new")));
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_EQ(status_of(victim).st_mode & 07777, 0600u);  // the document's mode went nowhere else
  EXPECT_EQ(slurp(path), "new");
  EXPECT_TRUE(S_ISREG(status_of(path).st_mode));
  EXPECT_EQ(folder.names().size(), 2u);  // the planted link is gone
}

TEST(WriteAtomic, RemovesAStaleTemporaryFile) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "old");
  put(folder / temporary_name(path), "left by a crash");
  ASSERT_TRUE(write_atomic(path, bytes_of("new")));
  EXPECT_EQ(slurp(path), "new");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"});
}

// The real calls, except that creating the temporary file fails with `number`.
Io refused_temporary(int number) {
  Io io = Io::system();
  io.open_at = [number](int at, const char* name, int flags, mode_t mode) {
    if (flags & O_EXCL) {
      errno = number;
      return -1;
    }
    return ::openat(at, name, flags, mode);
  };
  return io;
}

// The real calls, with a folder for old texts.
Io keeping_in(const std::string& folder, Io io = Io::system()) {
  io.keep_folder = folder;
  return io;
}

TEST(WriteAtomic, AFailingDiskLeavesTheFileByteForByte) {
  struct Case {
    const char* name;
    Io io;
    const char* message;
  };
  Io failing_sync = Io::system();
  failing_sync.sync = [](int) {
    errno = EIO;
    return -1;
  };
  const Case cases[] = {
      {"full disk", failing_writes(ENOSPC), "No space left on device (os error 28)"},
      {"disk full part-way", failing_writes(ENOSPC, 3), "No space left on device (os error 28)"},
      {"flush fails", failing_sync, "Input/output error (os error 5)"},
      // Reasons the temporary file cannot be made that writing in place would turn into a loss.
      {"no room for a new file", refused_temporary(ENOSPC), "No space left on device (os error 28)"},
      {"quota", refused_temporary(EDQUOT), "Disk quota exceeded (os error 122)"},
      {"read-only", refused_temporary(EROFS), "Read-only file system (os error 30)"},
      {"name too long", refused_temporary(ENAMETOOLONG), "File name too long (os error 36)"},
  };
  for (const auto& c : cases) {
    Scratch folder;
    const auto path = folder / "notes.md";
    const std::string original("the original\n\x00\xFF bytes", 21);
    put(path, original);
    const auto before = status_of(path);
    const auto written = write_atomic(path, bytes_of(std::string(100000, 'x')), keeping_in(folder / "kept", c.io));
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error().json().dump(), R"({"kind":"io","message":")" + std::string(c.message) + "\"}") << c.name;
    EXPECT_EQ(slurp(path), original) << c.name;
    EXPECT_EQ(status_of(path).st_ino, before.st_ino) << c.name;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"}) << c.name;
  }
}

TEST(WriteAtomic, WritesInPlaceOnlyWhereTheFolderRefusesNewFiles) {
  for (const int refusal : {EACCES, EPERM}) {
    Scratch folder;
    const auto path = folder / "notes.md";
    put(path, "a longer old text");
    const auto before = status_of(path);
    const auto written = write_atomic(path, bytes_of("new"), keeping_in(folder / "kept", refused_temporary(refusal)));
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(slurp(path), "new");
    EXPECT_EQ(status_of(path).st_ino, before.st_ino);  // the same file, written over
    EXPECT_EQ(written.value(), file::io::stamp_of(status_of(path)));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "kept")) << "the old text's copy goes once the new is flushed";
  }
  // Without a folder to keep the old text in, nothing is written over.
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "old");
  const auto written = write_atomic(path, bytes_of("new"), refused_temporary(EACCES));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Permission denied (os error 13)");
  EXPECT_EQ(slurp(path), "old");
  // Nor is a file that did not exist made in place.
  EXPECT_FALSE(write_atomic(folder / "new.md", bytes_of("new"), keeping_in(folder / "kept", refused_temporary(EACCES))));
  EXPECT_FALSE(std::filesystem::exists(folder / "new.md"));
}

// Whether a descriptor is of a file in a folder named "kept": the copy of a save in place and its record.
bool is_kept(int fd) {
  char target[4096];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return length > 0 && std::string_view(target, static_cast<std::size_t>(length)).find("/kept/") != std::string_view::npos;
}

TEST(WriteAtomic, AFailingWriteInPlacePutsTheOldTextBackOrKeepsItsCopy) {
  const std::string original(70000, 'o');
  Io reserve_fails = refused_temporary(EPERM);
  reserve_fails.reserve = [](int, off_t) { return ENOSPC; };
  Io fails_once = refused_temporary(EPERM);
  auto calls = std::make_shared<int>(0);
  fails_once.write = [calls](int fd, const void* data, std::size_t size) -> ssize_t {
    if (!is_kept(fd) && (*calls)++ == 0) {
      errno = EIO;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 4096));
  };
  // The copy of the old text and its record are written first; every write of the document after them fails.
  Io always_fails = refused_temporary(EPERM);
  auto writes = std::make_shared<int>(0);
  always_fails.write = [writes](int fd, const void* data, std::size_t size) -> ssize_t {
    if (is_kept(fd)) return ::write(fd, data, size);
    if ((*writes)++ == 0) return ::write(fd, data, std::min<std::size_t>(size, 5));
    errno = EIO;
    return -1;
  };

  for (const auto& [name, io] : {std::pair{"reservation", reserve_fails}, std::pair{"one write", fails_once}}) {
    Scratch folder;
    const auto path = folder / "notes.md";
    put(path, original);
    const auto written = write_atomic(path, bytes_of(std::string(100000, 'n')), keeping_in(folder / "kept", io));
    ASSERT_FALSE(written) << name;
    EXPECT_TRUE(slurp(path) == original) << name;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "kept")) << name;
  }

  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, original);
  const auto written = write_atomic(path, bytes_of(std::string(100000, 'n')), keeping_in(folder / "kept", always_fails));
  ASSERT_FALSE(written);
  // The file is torn and its copy stays, with the record that offers it back on the next start.
  const auto torn = file::io::write::torn_saves(folder / "kept");
  ASSERT_EQ(torn.size(), 1u);
  EXPECT_EQ(torn[0].path, path);
  EXPECT_TRUE(slurp(torn[0].copy) == original);
  EXPECT_EQ(written.error().message, "Input/output error (os error 5) The text the file held before is kept in “" + torn[0].copy + "”.");
}

TEST(WriteAtomic, RemovesOnlyTheLeftoversOfSavesThatNoLongerRun) {
  Scratch folder;
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = "." + std::to_string(gone) + ".saving";
  put(folder / ("other.md" + dead), "left by a killed save");  // hidden: the pattern starts with "."
  put(folder / (".other.md" + dead), "left by a killed save");
  put(folder / (".a.b" + dead), "left by a killed save");
  put(folder / ".running.md.1.saving", "pid 1 still runs");
  put(folder / (".x.md." + std::to_string(gone) + "x.saving"), "not a number");
  std::filesystem::create_directory(folder / (".dir.md" + dead));
  ::symlink((folder / "notes.md").c_str(), (folder / (".link.md" + dead)).c_str());
  ASSERT_TRUE(write_atomic(folder / "notes.md", bytes_of("new")));
  auto names = folder.names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".dir.md" + dead, ".link.md" + dead, ".running.md.1.saving",
                                             ".x.md." + std::to_string(gone) + "x.saving", "notes.md", "other.md" + dead}));
}

// Runs `body` in a child process as the unprivileged user nobody; its return value is the
// child's exit status.
int as_nobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(WriteAtomic, WithoutRightsToTheFolderWritesInPlaceOrFails) {
  Scratch folder;
  ::chmod(folder.root().c_str(), 0755);  // nobody may look in, not create
  const auto own = folder / "own.md";
  const auto foreign = folder / "foreign.md";
  const auto kept = folder / "kept";
  put(own, "old");
  put(foreign, "root's");
  std::filesystem::create_directory(kept);
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(kept.c_str(), 65534, 65534), 0);
  ::chmod(foreign.c_str(), 0644);

  const int wrote_own = as_nobody([&] { return write_atomic(own, bytes_of("new"), keeping_in(kept)) ? 0 : 1; });
  ASSERT_NE(wrote_own, 100) << "cannot become nobody here";
  EXPECT_EQ(wrote_own, 0);
  EXPECT_EQ(slurp(own), "new");
  EXPECT_EQ(status_of(own).st_uid, 65534u);

  const int wrote_foreign = as_nobody([&] {
    const auto written = write_atomic(foreign, bytes_of("new"), keeping_in(kept));
    return !written && written.error().message == "Permission denied (os error 13)" ? 0 : 1;
  });
  EXPECT_EQ(wrote_foreign, 0);
  EXPECT_EQ(slurp(foreign), "root's");
  EXPECT_EQ(folder.names().size(), 3u);
  EXPECT_TRUE(std::filesystem::is_empty(kept));
}

// Where a save is when the child doing it gets SIGKILL.
enum class Moment { created, writing, flushing, renamed };

// Three megabytes of numbered lines, the old text of the kill tests.
std::string old_lines() {
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) text += "old line " + std::to_string(i) + "\n";
  return text;
}

// Runs `save` in a child process with `stop`, which tells the parent where the save is and waits
// there for the SIGKILL that ends it. Whether the save stopped (else it ran to its end), and the
// child's status.
std::pair<bool, int> killed_at(const std::function<void(const std::function<void()>& stop)>& save) {
  int ready[2];
  int hold[2];
  if (::pipe(ready) != 0 || ::pipe(hold) != 0) return {false, -1};
  const pid_t child = ::fork();
  if (child == 0) {
    const std::function<void()> stop = [&] {
      char byte = 'x';
      if (::write(ready[1], &byte, 1) != 1 || ::read(hold[0], &byte, 1) < 0) ::_exit(2);
      ::_exit(3);
    };
    save(stop);
    ::_exit(0);
  }
  // Only the child holds the writing end, so a child that ends without stopping gives end of file.
  ::close(ready[1]);
  char byte = 0;
  const bool stopped = ::read(ready[0], &byte, 1) == 1;
  if (stopped) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (const int fd : {ready[0], hold[0], hold[1]}) ::close(fd);
  return {stopped, status};
}

TEST(WriteAtomic, AKilledSaveLeavesExactlyTheOldOrTheNewText) {
  const std::string old_text = old_lines();
  const std::string new_text(5u << 20, 'n');
  for (const Moment moment : {Moment::created, Moment::writing, Moment::flushing, Moment::renamed}) {
    Scratch folder;
    const auto path = folder / "notes.md";
    put(path, old_text);
    const auto [stopped, status] = killed_at([&](const std::function<void()>& stop) {
      Io io = Io::system();
      auto writes = std::make_shared<int>(0);
      io.open_at = [&, moment](int at, const char* name, int flags, mode_t mode) {
        const int fd = ::openat(at, name, flags, mode);
        if (moment == Moment::created) stop();
        return fd;
      };
      io.write = [&, moment, writes](int fd, const void* data, std::size_t size) -> ssize_t {
        if (moment == Moment::writing && ++*writes == 3) stop();
        return ::write(fd, data, std::min<std::size_t>(size, 1u << 20));
      };
      io.sync = [&, moment](int fd) {
        struct stat synced {};
        ::fstat(fd, &synced);
        if (moment == (S_ISDIR(synced.st_mode) ? Moment::renamed : Moment::flushing)) stop();
        return ::fsync(fd);
      };
      write_atomic(path, bytes_of(new_text), io);
    });
    ASSERT_TRUE(stopped) << "the save ended before its moment " << int(moment);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string after = slurp(path);
    EXPECT_TRUE(after == (moment == Moment::renamed ? new_text : old_text)) << int(moment) << ": " << after.size();
    // The next save into the folder removes what the killed one left.
    ASSERT_TRUE(write_atomic(path, bytes_of("next")));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"}) << int(moment);
  }
}

// The rule of a save in place cut off at any moment: the file holds the whole old text or the
// whole new one, or the next start finds it torn and the copy of its old text to offer back.
TEST(WriteAtomic, AKilledSaveInPlaceLeavesAWholeTextOrATornSaveToOfferBack) {
  const std::string old_text = old_lines();
  const std::string new_text(5u << 20, 'n');
  std::set<std::string> seen;
  for (int moment = 1;; ++moment) {
    Scratch folder;
    const auto path = folder / "notes.md";
    const auto kept = folder / "kept";
    put(path, old_text);
    const auto [stopped, status] = killed_at([&](const std::function<void()>& stop) {
      // Counts every write, flush and reservation, and stops at the one numbered `moment`.
      auto calls = std::make_shared<int>(0);
      const auto step = [&, calls] {
        if (++*calls == moment) stop();
      };
      Io io = keeping_in(kept, refused_temporary(EPERM));
      io.write = [step](int fd, const void* data, std::size_t size) -> ssize_t {
        step();
        return ::write(fd, data, std::min<std::size_t>(size, 1u << 20));
      };
      io.sync = [step](int fd) {
        step();
        return ::fsync(fd);
      };
      io.reserve = [step](int fd, off_t length) {
        const int reserved = ::posix_fallocate(fd, 0, length);
        step();  // the length has changed, not a byte of the text yet
        return reserved;
      };
      if (!write_atomic(path, bytes_of(new_text), io)) ::_exit(1);
    });
    if (!stopped) {
      // The save ran to its end before this moment came: every moment before it was tried.
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << moment;
      EXPECT_EQ(slurp(path), new_text);
      EXPECT_TRUE(file::io::write::torn_saves(kept).empty());
      EXPECT_GT(moment, 10);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << moment;
    const std::string after = slurp(path);
    const auto torn = file::io::write::torn_saves(kept);
    if (after == old_text || after == new_text) {
      EXPECT_TRUE(torn.empty()) << moment;
      seen.insert(after == old_text ? "old" : "new");
    } else {
      ASSERT_EQ(torn.size(), 1u) << moment << ": a torn file of " << after.size() << " bytes with nothing to offer back";
      EXPECT_EQ(torn[0].path, path);
      EXPECT_TRUE(slurp(torn[0].copy) == old_text) << moment;
      file::io::write::settle_torn_save(torn[0], false);
      seen.insert("torn");
    }
    // Whatever was whole or answered leaves nothing behind.
    EXPECT_TRUE(!std::filesystem::exists(kept) || std::filesystem::is_empty(kept)) << moment;
  }
  EXPECT_EQ(seen, (std::set<std::string>{"new", "old", "torn"})) << "the moments reach a file untouched, torn and whole";
}

// A small tmpfs of its own, for a disk that is really full; skipped where mounting is not allowed.
class SmallDisk : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumisoria-disk-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    if (::mount("lumisoria-test", root.c_str(), "tmpfs", 0, "size=256k,nr_inodes=24") != 0) {
      const int failure = errno;
      std::filesystem::remove(root);
      root.clear();
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(failure) << "); run the tests as root";
    }
    std::filesystem::create_directory(root + "/docs");
  }
  void TearDown() override {
    if (root.empty()) return;
    set_immutable(root + "/docs", false);
    ::umount2(root.c_str(), MNT_DETACH);
    std::filesystem::remove(root);
  }

  static bool set_immutable(const std::string& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return done;
  }

  // Takes up the disk's free blocks (or its free inodes) with filler files.
  void fill_blocks() const {
    const int fd = ::open((root + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    ::close(fd);
  }
  void fill_inodes() const {
    for (int i = 0;; ++i) {
      const int fd = ::open((root + "/i" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) break;
      ::close(fd);
    }
  }

  std::string root;
  Scratch elsewhere;  // the program's own data folder is on another disk
};

TEST_F(SmallDisk, AFullDiskOrInodeTableLeavesTheFileAsItWas) {
  const auto path = root + "/docs/notes.md";
  const std::string original(10000, 'o');
  const auto attempt = [&](const char* what) {
    const auto written = write_atomic(path, bytes_of(std::string(100000, 'n')), keeping_in(elsewhere / "kept"));
    ASSERT_FALSE(written) << what;
    EXPECT_EQ(written.error().message, "No space left on device (os error 28)") << what;
    EXPECT_TRUE(slurp(path) == original) << what;
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(root + "/docs"), {}).size(), 1u) << what;
  };
  put(path, original);
  fill_blocks();
  attempt("blocks");
  std::filesystem::remove(root + "/filler");
  fill_inodes();
  attempt("inodes");
}

TEST_F(SmallDisk, AnImmutableFolderIsWrittenInPlaceOnlyWithTheRoomReserved) {
  const auto path = root + "/docs/notes.md";
  put(path, "old text");
  if (!set_immutable(root + "/docs", true)) GTEST_SKIP() << "this tmpfs takes no immutable flag";
  const auto io = keeping_in(elsewhere / "kept");
  const auto written = write_atomic(path, bytes_of("new text, longer"), io);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(slurp(path), "new text, longer");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "kept"));

  fill_blocks();
  const auto refused = write_atomic(path, bytes_of(std::string(100000, 'n')), io);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "No space left on device (os error 28)");
  EXPECT_EQ(slurp(path), "new text, longer");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere / "kept"));
}

TEST_F(SmallDisk, AVeryLongNameIsStillSavedThroughATemporaryFile) {
  const auto path = root + "/docs/" + std::string(250, 'l') + ".md";
  put(path, "old");
  const auto before = status_of(path);
  ASSERT_TRUE(write_atomic(path, bytes_of("new")));
  EXPECT_EQ(slurp(path), "new");
  EXPECT_NE(status_of(path).st_ino, before.st_ino) << "renamed over, not written in place";
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(root + "/docs"), {}).size(), 1u);
}

}  // namespace
