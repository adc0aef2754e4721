/*
 * Tests replacing a file's contents through a temporary file beside it, with writing in place as
 * the fallback. The real system calls sit behind Io, whose members can be swapped one at a time,
 * so a test can make a single step fail and leave the rest real. Most checks look at the folder
 * afterwards: the contents, the mode, the inode and the names left behind. The inode tells the two
 * ways apart, since a replaced file gets a new one and a file written in place keeps its own. The
 * last test needs the right to change users.
 */
#include "file/save/write.hh"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file/save/scratch.hh"

namespace {

using file::save::write::Io;
using file::save::write::temporary_name;
using file::save::write::write_atomic;
using namespace file::save::testing;

// The real calls, except that writes fail with `number`, after `first_part` bytes if given.
Io failing_writes(int number, std::size_t first_part = 0) {
  Io io = Io::system();
  // The count is shared so that copies of this Io, such as those in a table of cases, continue the
  // same sequence of calls.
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
  EXPECT_EQ(temporary_name("/docs/notes.md"), ".notes.md." + std::to_string(::getpid()) + ".saving");
  // The byte \xFF is not valid UTF-8 and turns into U+FFFD in the temporary name.
  EXPECT_EQ(temporary_name("/docs/b\xFFr.md"), ".b\uFFFDr.md." + std::to_string(::getpid()) + ".saving");
}

TEST(WriteAtomic, ReplacesTheFileAndReturnsItsStamp) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "old text");
  const auto written = write_atomic(path, bytes_of("new text"));
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(slurp(path), "new text");
  const auto status = status_of(path);
  // The stamp is the modification time in whole milliseconds, rounded down: 5 s and 1999999 ns
  // give 5 * 1000 + 1 = 5001.
  EXPECT_EQ(written.value(),
            std::uint64_t(status.st_mtim.tv_sec) * 1000 + std::uint64_t(status.st_mtim.tv_nsec) / 1000000);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"});
}

TEST(WriteAtomic, KeepsPermissionsAndCreatesNewFilesByTheUmask) {
  Scratch folder;
  for (const mode_t mode : {0600, 0640, 0755}) {
    const auto path = folder / ("kept" + std::to_string(mode));
    put(path, "old");
    ::chmod(path.c_str(), mode);
    ASSERT_TRUE(write_atomic(path, bytes_of("new")));
    // The mask drops the file type bits, leaving the permissions with the set-id and sticky bits.
    EXPECT_EQ(status_of(path).st_mode & 07777, mode);
  }
  // A new file starts from 0666, and the umask takes its bits away: 0666 & ~0027 = 0640. The umask
  // belongs to the whole process, so it is put back before the ASSERT, which leaves the test when
  // it fails.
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
  // The temporary name holds the process id, and this is the same process, so the link stands
  // exactly where write_atomic makes its file. The two modes differ so that a change of mode
  // passing through the link would show on the victim.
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

TEST(WriteAtomic, AFailingDiskLeavesTheFileByteForByte) {
  struct Case {
    const char* name;
    Io io;
    const char* message;
  };
  Io failing_sync = Io::system();
  // Only the flush is replaced, so the bytes are written and the failure comes after them, when
  // the temporary file is already full.
  failing_sync.sync = [](int) {
    errno = EIO;
    return -1;
  };
  // The second case takes 3 bytes in the first call and fails in the next, which leaves a partly
  // written temporary file to clean up.
  const Case cases[] = {
      {"full disk", failing_writes(ENOSPC), "No space left on device (os error 28)"},
      {"disk full part-way", failing_writes(ENOSPC, 3), "No space left on device (os error 28)"},
      {"flush fails", failing_sync, "Input/output error (os error 5)"},
  };
  for (const auto& c : cases) {
    Scratch folder;
    const auto path = folder / "notes.md";
    // The length is given because the text holds a NUL byte: 13 + 2 + 6 = 21.
    const std::string original("the original\n\x00\xFF bytes", 21);
    put(path, original);
    const auto before = status_of(path);
    const auto written = write_atomic(path, bytes_of(std::string(100000, 'x')), c.io);
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error().json().dump(), R"({"kind":"io","message":")" + std::string(c.message) + "\"}") << c.name;
    EXPECT_EQ(slurp(path), original) << c.name;
    // An unchanged inode shows that the file was not replaced, not even by one with equal
    // contents.
    EXPECT_EQ(status_of(path).st_ino, before.st_ino) << c.name;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"}) << c.name;
  }
}

TEST(WriteAtomic, WritesInPlaceOnlyWhenNoTemporaryFileCanBeMade) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "old text");
  const auto before = status_of(path);
  Io no_temporary = Io::system();
  no_temporary.open_at = [](int at, const char* name, int flags, mode_t mode) {
    // Exclusive creation is what marks the temporary file, so only that is refused. Other opens go
    // through, which the write in place depends on.
    if (flags & O_EXCL) {
      errno = EACCES;
      return -1;
    }
    return ::openat(at, name, flags, mode);
  };
  const auto written = write_atomic(path, bytes_of("new"), no_temporary);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(slurp(path), "new");
  EXPECT_EQ(status_of(path).st_ino, before.st_ino);  // the same file, written over
}

// Runs `body` in a child process as the unprivileged user nobody; its return value is the
// child's exit status.
int as_nobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. Status 100 is kept for a failed switch, so a body should not return it. The child
    // leaves through _exit and so never runs on into the rest of the tests.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // 101 stands for a child that did not exit by itself, for example one ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(WriteAtomic, WithoutRightsToTheFolderWritesInPlaceOrFails) {
  Scratch folder;
  ::chmod(folder.root().c_str(), 0755);  // nobody may look in, not create
  const auto own = folder / "own.md";
  const auto foreign = folder / "foreign.md";
  put(own, "old");
  put(foreign, "root's");
  // Giving a file to another user normally takes root, so without that right the test stops here.
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  ::chmod(foreign.c_str(), 0644);

  const int wrote_own = as_nobody([&] { return write_atomic(own, bytes_of("new")) ? 0 : 1; });
  ASSERT_NE(wrote_own, 100) << "cannot become nobody here";
  EXPECT_EQ(wrote_own, 0);
  EXPECT_EQ(slurp(own), "new");
  EXPECT_EQ(status_of(own).st_uid, 65534u);

  const int wrote_foreign = as_nobody([&] {
    const auto written = write_atomic(foreign, bytes_of("new"));
    // Only an exit status comes back from the child, so the message has to be compared inside it.
    return !written && written.error().message == "Permission denied (os error 13)" ? 0 : 1;
  });
  EXPECT_EQ(wrote_foreign, 0);
  EXPECT_EQ(slurp(foreign), "root's");
  EXPECT_EQ(folder.names().size(), 2u);
}

}  // namespace
