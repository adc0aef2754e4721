/*
 * Checks what file_modified answers for a path: a time stamp, null where nothing can be there, or
 * a failure. modified() calls the function directly with Args built by hand and turns the outcome
 * into text, so each case is a comparison of strings. The second test asks from a child process
 * without root's rights, because folder modes do not hold root back.
 */
#include "file/watch/modified.hh"

#include <gtest/gtest.h>

#include "file/io/scratch.hh"
#include "file/io/stamp.hh"

namespace {

using lib::bridge::Args;
using lib::bridge::Json;
using namespace file::io::testing;

std::string modified(const std::string& path) {
  const auto outcome = file::watch::file_modified(Args("file_modified", Json{{"path", path}}, {}, {}));
  return outcome.is_failure() ? "failure " + outcome.failure().value.dump() : outcome.json().dump();
}

TEST(FileModified, GivesTheStampNullOnlyForNothingThereAndFailuresAsFailures) {
  Scratch folder;
  put(folder / "a.md", "text");
  EXPECT_EQ(modified(folder / "a.md"), std::to_string(file::io::stamp_of(status_of(folder / "a.md"))));
  // A TextBundle folder answers for its text file, which is what the page writes and compares.
  EXPECT_EQ(modified(folder.root().string()), "null");
  std::filesystem::create_directory(folder / "T.textbundle");
  put(folder / "T.textbundle/text.markdown", "text");
  EXPECT_EQ(modified(folder / "T.textbundle"), std::to_string(file::io::stamp_of(status_of(folder / "T.textbundle/text.markdown"))));
  EXPECT_EQ(modified(folder / "missing.md"), "null");
  EXPECT_EQ(modified(folder / "a.md/below"), "null");  // a file on the way: nothing can be there
  ::symlink((folder / "loop").c_str(), (folder / "loop").c_str());
  // The link points to itself, so following it cannot end. That does not prove the file absent,
  // hence a failure and not null.
  EXPECT_EQ(modified(folder / "loop"), R"J(failure {"kind":"io","message":"Too many levels of symbolic links (os error 40)"})J");
  EXPECT_EQ(modified("a.md"), R"J(failure {"kind":"io","message":"The path “a.md” is not absolute."})J");
}

TEST(FileModified, AFolderOutOfReachIsAFailureNotAnAbsentFile) {
  Scratch folder;
  std::filesystem::create_directory(folder / "closed");
  put(folder / "closed/a.md", "text");
  ::chmod((folder / "closed").c_str(), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, since the process may no longer do so after giving up its user
    // id. Status 100 tells a failed switch from a wrong answer, which is 1.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(modified(folder / "closed/a.md") == R"J(failure {"kind":"io","message":"Permission denied (os error 13)"})J" ? 0 : 1);
  }
  ::chmod(folder.root().c_str(), 0755);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod((folder / "closed").c_str(), 0755);
  // The checks come after the folder's mode is restored, because a failing ASSERT leaves the test
  // at once.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 100) << "cannot become nobody here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
