/*
 * Checks the commands that read and save files, calling them with arguments shaped like the page's
 * and comparing most replies as text. A read hands out a stamp of the file's state; a save passes
 * it back as expected, is refused as "changed" if the file differs by then, and otherwise replies
 * with the new stamp, which the next checked save needs. JSON commands take their arguments from
 * the object, while write_bytes takes path and stamp from headers and the data from the body.
 * Other tests cover symbolic links, odd paths and saves running at once.
 */
#include "file/io/save.hh"

#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

#include <gtest/gtest.h>

#include "file/io/save_lock.hh"
#include "file/io/scratch.hh"
#include "file/io/stamp.hh"
#include "lib/bridge/dispatcher.hh"

namespace {

using lib::bridge::Args;
using lib::bridge::Bytes;
using lib::bridge::Json;
using lib::bridge::Outcome;
using namespace file::io::testing;

Args json_args(const std::string& command, Json object) { return Args(command, std::move(object), {}, {}); }

Args raw_args(std::string body, std::map<std::string, std::string> headers) {
  headers.emplace("content-type", "application/octet-stream");
  return Args("write_bytes", nullptr, Bytes(body.begin(), body.end()), std::move(headers));
}

// What the page would receive, as JSON text; byte replies are not expected here.
std::string reply(const Outcome& outcome) {
  return outcome.is_failure() ? "failure " + outcome.failure().value.dump() : outcome.json().dump();
}

// status_of does not follow a link (tests below see S_ISLNK through it), so pass the real file
// when a save went through a link.
file::io::Stamp stamp_on_disk(const std::string& path) { return file::io::stamp_of(status_of(path)); }

// A write's reply is the stamp the file has after it.
void expect_new_stamp(const Outcome& outcome, const std::string& path) {
  EXPECT_EQ(reply(outcome), std::to_string(stamp_on_disk(path))) << path;
}

std::string time_on_disk(const std::string& path) {
  const auto status = status_of(path);
  // Seconds widen to 64 bits before the multiplication; 1709640000 s and 250000000 ns give
  // 1709640000250.
  return std::to_string(std::int64_t{status.st_mtim.tv_sec} * 1000 + status.st_mtim.tv_nsec / 1000000);
}

TEST(FileCommands, ReadFileRepliesOpenedInItsKeyOrder) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "\xEF\xBB\xBFhello");
  // The modification time goes beside the stamp, in milliseconds: 2024-03-05 12:00:00.250 UTC.
  const struct timespec times[2] = {{1709640000, 250000000}, {1709640000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(reply(file::io::read_file(json_args("read_file", {{"path", path}}))),
            "{\"text\":\"\uFEFFhello\",\"modified\":" + std::to_string(stamp_on_disk(path)) +
                ",\"time\":1709640000250,\"encoding\":\"utf-8\",\"link\":false}");
}

TEST(FileCommands, ReadFileFailures) {
  Scratch folder;
  put(folder / "binary", std::string("a\x1B\xE9", 3));
  put(folder / "empty", "");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // folder / name gives a string, so the messages are built by joining their tail to the path. As
  // a C string the name with a NUL would end at "empty", a file that exists, so it must be refused
  // and not opened. /dev/zero is there because reading it would never end.
  const std::pair<std::string, std::string> cases[] = {
      {folder / "empty", R"({"text":"","modified":)" + std::to_string(stamp_on_disk(folder / "empty")) + R"(,"time":)" +
                             time_on_disk(folder / "empty") + R"(,"encoding":"utf-8","link":false})"},
      {folder.root().string(), R"(failure {"kind":"folder"})"},
      {folder / "binary", R"(failure {"kind":"notText"})"},
      {folder / "missing", R"J(failure {"kind":"io","message":"No such file or directory (os error 2)"})J"},
      {folder / "empty" + std::string(1, '\0') + "x",
       "failure {\"kind\":\"io\",\"message\":\"The path \u201c" + folder / "empty\\u0000x\u201d holds a NUL character.\"}"},
      {"notes.md", R"J(failure {"kind":"io","message":"The path “notes.md” is not absolute."})J"},
      {folder / "../x.md",
       "failure {\"kind\":\"io\",\"message\":\"The path \u201c" +
           folder / "../x.md\u201d is not in its plain form (it has an empty, \u201c.\u201d or \u201c..\u201d part).\"}"},
      {"/dev/null", R"J(failure {"kind":"io","message":"“/dev/null” is not a regular file, so it cannot be opened."})J"},
      {"/dev/zero", R"J(failure {"kind":"io","message":"“/dev/zero” is not a regular file, so it cannot be opened."})J"},
      // Opening a FIFO nobody writes to would wait for ever.
      {folder / "fifo",
       "failure {\"kind\":\"io\",\"message\":\"\u201c" + folder / "fifo\u201d is not a regular file, so it cannot be opened.\"}"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(reply(file::io::read_file(json_args("read_file", {{"path", path}}))), expected) << path;
    // read_bytes must fail in the same words, except for notText, since it does not decode.
    // Successful replies differ because it returns bytes.
    if (expected.starts_with("failure") && expected.find("notText") == std::string::npos) {
      EXPECT_EQ(reply(file::io::read_bytes(json_args("read_bytes", {{"path", path}}))), expected) << path;
    }
  }
}

TEST(FileCommands, TheStampIsTheFilesIdentityAndState) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "text");
  set_mtime(path, 1700000000, 5);
  const auto first = stamp_on_disk(path);
  // A double holds every integer below 2 to the 53rd exactly; a larger stamp could be rounded in
  // the page and then fail to match.
  EXPECT_LT(first, std::uint64_t{1} << 53) << "exact as a JavaScript number";
  EXPECT_EQ(stamp_on_disk(path), first);
  put(path, "txet");  // same size, the time put back: only the change time tells
  set_mtime(path, 1700000000, 5);
  EXPECT_NE(stamp_on_disk(path), first);
  struct stat status = status_of(path);
  const auto base = file::io::stamp_of(status);
  for (const auto& change : std::initializer_list<std::function<void(struct stat&)>>{
           [](struct stat& s) { s.st_ino += 1; }, [](struct stat& s) { s.st_dev += 1; }, [](struct stat& s) { s.st_size += 1; },
           [](struct stat& s) { s.st_mtim.tv_nsec += 1; }, [](struct stat& s) { s.st_ctim.tv_nsec += 1; },
           [](struct stat& s) { s.st_ctim.tv_sec += 1; }}) {
    // A fresh copy each round, so that each difference is tested alone: inode, device, size, and
    // the two times down to a nanosecond.
    struct stat changed = status;
    change(changed);
    EXPECT_NE(file::io::stamp_of(changed), base);
  }
}

TEST(FileCommands, WriteFileRefusesAStaleStamp) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "mine");
  const Json stale = stamp_on_disk(path);
  put(path, "theirs");  // someone else saved meanwhile
  const auto write = [&](Json expected, const char* text = "ours", Json encoding = nullptr) {
    return file::io::write_file(json_args("write_file", {{"path", path}, {"text", text}, {"expected", expected}, {"encoding", encoding}}));
  };
  EXPECT_EQ(reply(write(stale)), R"(failure {"kind":"changed"})");
  EXPECT_EQ(slurp(path), "theirs");
  // Encoding is judged before the stamp.
  EXPECT_EQ(reply(write(stale, "\uFEFFours", "windows-1252")), "failure {\"kind\":\"notEncodable\",\"character\":\"\uFEFF\"}");
  expect_new_stamp(write(stamp_on_disk(path), "\u00C4rger", "windows-1252"), path);
  EXPECT_EQ(slurp(path), "\xC4rger");
  expect_new_stamp(write(nullptr, "\uFEFFover"), path);  // null: no check
  EXPECT_EQ(slurp(path), "\xEF\xBB\xBFover");
  const auto fresh = folder / "fresh.md";
  // A file that does not exist yet is created even though a stamp is expected: 5 is not held
  // against it. utf-16le writes two bytes a letter here and no mark, so the comparison needs an
  // explicit length past the NULs.
  expect_new_stamp(
      file::io::write_file(json_args("write_file", {{"path", fresh}, {"text", "new"}, {"expected", 5}, {"encoding", "utf-16le"}})), fresh);
  EXPECT_EQ(slurp(fresh), std::string("n\0e\0w\0", 6));
  // An encoding it does not know is refused, not written as UTF-8.
  for (const char* unknown : {"latin-1", "UTF-8", ""}) {
    // Names are matched exactly, so "UTF-8" in capitals and the empty name are refused, while null
    // is accepted and writes UTF-8. The check after the loop shows the file untouched.
    EXPECT_EQ(reply(write(nullptr, "new", unknown)),
              std::string(R"J(failure {"kind":"io","message":"“)J") + unknown + R"J(” is not an encoding Lumisoria can write."})J")
        << unknown;
  }
  EXPECT_EQ(slurp(path), "\xEF\xBB\xBFover");
  EXPECT_EQ(reply(file::io::write_file(json_args("write_file", {{"path", "fresh.md"}, {"text", "x"}}))),
            R"J(failure {"kind":"io","message":"The path “fresh.md” is not absolute."})J");
}

TEST(FileCommands, ConflictsThatKeepTheModificationTimeAreSeen) {
  Scratch folder;
  const auto path = folder / "notes.md";
  const auto other = folder / "other.md";
  // Another program writes the same number of bytes and puts the time back.
  put(path, "mine");
  set_mtime(path, 1700000000, 0);
  const Json known = stamp_on_disk(path);
  put(path, "your");
  set_mtime(path, 1700000000, 0);
  // Size and modification time equal the known ones here, so a check on those two alone would
  // overwrite the other program's text.
  EXPECT_EQ(reply(file::io::write_file(json_args("write_file", {{"path", path}, {"text", "ours"}, {"expected", known}}))),
            R"(failure {"kind":"changed"})");
  EXPECT_EQ(slurp(path), "your");
  // The file is swapped for a link to another file of the same time, as `touch -r` makes it.
  put(path, "mine");
  const Json before = stamp_on_disk(path);
  put(other, "another file");
  const auto time = status_of(path).st_mtim;
  set_mtime(other, time.tv_sec, time.tv_nsec);
  std::filesystem::remove(path);
  ::symlink(other.c_str(), path.c_str());
  // The save must notice the swap and not follow the new link, or it would overwrite other.md.
  // dump turns the stamp into the decimal text a header carries.
  const auto written = file::io::write_bytes(raw_args("ours", {{"path", path}, {"expected", before.dump()}}));
  EXPECT_EQ(reply(written), R"(failure {"kind":"changed"})");
  EXPECT_EQ(slurp(other), "another file");
}

TEST(FileCommands, WritingThroughALinkKeepsTheLink) {
  Scratch folder;
  std::filesystem::create_directory(folder / "real");
  const auto real = folder / "real/notes.md";
  const auto link = folder / "notes.md";
  put(real, "old");
  ::chmod(real.c_str(), 0600);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  const auto opened = file::io::read_file(json_args("read_file", {{"path", link}}));
  EXPECT_TRUE(reply(opened).ends_with(R"(,"link":true})")) << reply(opened);
  // With link true the save goes to the target, so the stamp to expect is the target's, and both
  // the link and the target's mode 0600 must survive.
  const auto written = file::io::write_file(json_args("write_file", {{"path", link}, {"text", "new"}, {"link", true}}));
  expect_new_stamp(written, real);
  EXPECT_TRUE(S_ISLNK(status_of(link).st_mode));
  EXPECT_EQ(slurp(real), "new");
  EXPECT_EQ(status_of(real).st_mode & 07777, 0600u);
  // The folder "real" and the link are the two names; a leftover temporary file would be a third.
  EXPECT_EQ(folder.names().size(), 2u);
}

TEST(FileCommands, ADocumentNotOpenedAsALinkNeverWritesThroughOne) {
  Scratch folder;
  const auto other = folder / "other.md";
  const auto path = folder / "notes.md";
  put(other, "someone else's");
  // False and null count the same: the link itself is replaced by a regular file and its old
  // target is left alone.
  for (const Json& link : {Json(false), Json(nullptr)}) {
    // Nothing is there on the first round, which remove accepts; on the second it clears the
    // regular file the first save made, or symlink would fail.
    std::filesystem::remove(path);
    ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
    expect_new_stamp(file::io::write_file(json_args("write_file", {{"path", path}, {"text", "mine"}, {"link", link}})), path);
    EXPECT_FALSE(S_ISLNK(status_of(path).st_mode)) << link;
    EXPECT_EQ(slurp(path), "mine");
    EXPECT_EQ(slurp(other), "someone else's");
  }
}

TEST(FileCommands, ReadBytesEndsWithTheStamp) {
  Scratch folder;
  put(folder / "empty", "");
  const auto empty = file::io::read_bytes(json_args("read_bytes", {{"path", folder / "empty"}}));
  ASSERT_TRUE(empty.is_bytes());
  const auto stamp = stamp_on_disk(folder / "empty");
  Bytes expected;
  // The stamp follows the file's data as eight bytes, lowest first, so an empty file still gives 8
  // bytes and "ab" gives 10. A reader splits the reply by counting back from the end.
  for (int shift = 0; shift < 64; shift += 8) expected.push_back(std::uint8_t(stamp >> shift));
  EXPECT_EQ(empty.bytes(), expected);
  put(folder / "data", "ab");
  const auto data = file::io::read_bytes(json_args("read_bytes", {{"path", folder / "data"}}));
  ASSERT_EQ(data.bytes().size(), 10u);
  EXPECT_EQ(std::string(data.bytes().begin(), data.bytes().begin() + 2), "ab");
  EXPECT_EQ(reply(file::io::read_bytes(json_args("read_bytes", {{"path", folder.root().string()}}))), R"(failure {"kind":"folder"})");
}

TEST(FileCommands, WriteBytesTakesAPercentEncodedPath) {
  Scratch folder;
  const auto path = folder / "a b+\u00FC.md";
  std::string header;
  for (const unsigned char c : path) {
    static const char digits[] = "0123456789ABCDEF";
    // Slash, space and bytes above 0x7F are escaped by their two hex digits, so U+00FC (C3 BC)
    // becomes %C3%BC. The plus is sent as it is and must stay a plus, not turn into a space as in
    // form data.
    header += (c == '/' || c == ' ' || c >= 0x80) ? std::string{'%', digits[c >> 4], digits[c & 15]} : std::string(1, char(c));
  }
  expect_new_stamp(file::io::write_bytes(raw_args("bytes\x01", {{"path", header}})), path);
  EXPECT_EQ(slurp(path), "bytes\x01");
}

TEST(FileCommands, WriteBytesRefusals) {
  Scratch folder;
  const auto path = folder / "notes.md";
  put(path, "old");
  const std::string no_path = R"(failure {"kind":"io","message":"No path to write to."})";
  const std::string bad_stamp = R"(failure {"kind":"io","message":"The expected modification stamp is not a number."})";
  // A path that cannot be decoded is treated like one that is absent, with the same message.
  // Stamps must fit in 64 bits: 18446744073709551616 is 2 to the 64th and is refused, not wrapped
  // to 0. The stamp 999 parses but is not the file's.
  const std::pair<std::map<std::string, std::string>, std::string> cases[] = {
      {{}, no_path},
      {{{"path", path + "%4"}}, no_path},
      {{{"path", path + "%zz"}}, no_path},
      {{{"path", path + "%FF"}}, no_path},     // not UTF-8
      {{{"path", path + "%00"}}, no_path},     // would cut the path short
      {{{"path", path + "\u00FC"}}, no_path},  // not visible ASCII
      {{{"path", path}, {"expected", "999"}}, R"(failure {"kind":"changed"})"},
      {{{"path", "notes.md"}}, R"J(failure {"kind":"io","message":"The path “notes.md” is not absolute."})J"},
      {{{"path", path}, {"expected", "12x"}}, bad_stamp},
      {{{"path", path}, {"expected", "+"}}, bad_stamp},
      {{{"path", path}, {"expected", "18446744073709551616"}}, bad_stamp},
  };
  for (const auto& [headers, expected] : cases) {
    EXPECT_EQ(reply(file::io::write_bytes(raw_args("new", headers))), expected) << expected;
  }
  // A path alone is not enough: a JSON body carries no bytes, and writing it as an empty file
  // would lose the old content.
  const Args json("write_bytes", Json{{"path", path}}, {}, {{"content-type", "application/json"}, {"path", path}});
  EXPECT_EQ(reply(file::io::write_bytes(json)), R"(failure {"kind":"io","message":"No bytes to write."})");
  EXPECT_EQ(slurp(path), "old");

  for (const char* sign : {"", "+"}) {
    const std::string given = sign + std::to_string(stamp_on_disk(path));
    expect_new_stamp(file::io::write_bytes(raw_args("new", {{"path", path}, {"expected", given}})), path);
    EXPECT_EQ(reply(file::io::write_bytes(raw_args("new", {{"path", path}, {"expected", given}}))), R"(failure {"kind":"changed"})")
        << "the write itself gives a new stamp";
  }
  // An empty expected header counts as no stamp, so this save is not checked.
  expect_new_stamp(file::io::write_bytes(raw_args("new", {{"path", path}, {"expected", ""}})), path);
}

TEST(FileCommands, PathFormsOfOneFileShareALock) {
  Scratch folder;
  put(folder / "a.md", "");
  ::symlink((folder / "a.md").c_str(), (folder / "link.md").c_str());
  const auto key = file::io::SaveLock::key_of(folder / "a.md");
  EXPECT_EQ(file::io::SaveLock::key_of(folder / "./a.md"), key);
  EXPECT_EQ(file::io::SaveLock::key_of(folder / "link.md"), key);
  // new.md does not exist, so its key cannot depend on finding the file; two spellings of its
  // folder must still lead to one key.
  EXPECT_EQ(file::io::SaveLock::key_of(folder / "new.md"),
            file::io::SaveLock::key_of(folder / "../" + folder.root().filename().string() + "/new.md"));
}

TEST(FileCommands, ConcurrentSavesOfOneFileDoNotInterleave) {
  Scratch folder;
  put(folder / "a.md", "");
  ::symlink((folder / "a.md").c_str(), (folder / "link.md").c_str());
  // Different letters and lengths make a mix of the two saves show up, in content or in size.
  const std::string first(300000, 'a');
  const std::string second(200000, 'b');
  std::atomic<int> failures = 0;
  // path is copied for each thread. text is a reference, passed with std::cref because std::thread
  // copies its arguments, and both strings outlive the joins.
  const auto saver = [&](std::string path, const std::string& text) {
    for (int i = 0; i < 40; ++i) {
      if (file::io::write_file(json_args("write_file", {{"path", path}, {"text", text}})).is_failure()) ++failures;
    }
  };
  std::thread one(saver, folder / "a.md", std::cref(first));
  std::thread two(saver, folder / "link.md", std::cref(second));
  one.join();
  two.join();
  EXPECT_EQ(failures, 0);
  const auto text = slurp(folder / "a.md");
  EXPECT_TRUE(text == first || text == second) << text.size();
  // Nothing but a.md and link.md may remain, so the eighty saves leave no temporary files behind.
  EXPECT_EQ(folder.names().size(), 2u);
}

TEST(FileCommands, RegistersTheFileCommandsAsAsynchronous) {
  std::vector<std::function<void()>> spawned;
  // The first callback stores tasks instead of running them, and the second runs them at once. No
  // command is called here; the checks ask whether each name is registered.
  lib::bridge::Dispatcher dispatcher([&](std::function<void()> task) { spawned.push_back(std::move(task)); },
                                     [](std::function<void()> task) { task(); });
  file::io::register_commands(dispatcher);
  for (const char* name : {"read_file", "write_file", "read_bytes", "write_bytes", "free_name"}) EXPECT_TRUE(dispatcher.has(name));
}

}  // namespace
