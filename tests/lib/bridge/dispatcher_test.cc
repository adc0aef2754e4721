/*
 * Drives the dispatcher and the request body loader without a window or real threads. Most tests
 * register small commands on a Harness, send requests by name and read the replies as JSON text. A
 * sync command answers inside the dispatch call; an async one leaves a task in spawned, and
 * running that task leaves its reply in posted, so a test has to run the two queues in that order
 * before the reply shows up. The transport test feeds load_arguments from GIO streams instead.
 */
#include "lib/bridge/dispatcher.hh"

#include <deque>
#include <stdexcept>

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>

#include "lib/bridge/transport.hh"

namespace {

using lib::bridge::Bytes;
using lib::bridge::Call;
using lib::bridge::Dispatcher;
using lib::bridge::Failure;
using lib::bridge::Json;
using lib::bridge::Outcome;
using lib::bridge::Reply;
using lib::bridge::Request;

// A dispatcher whose "threads" are queues the test runs by hand, so order is under control.
struct Harness {
  // Work meant for a worker thread. Running an entry executes the command and queues its answer in
  // posted.
  std::deque<std::function<void()>> spawned;
  // Work meant for the main loop. Running an entry delivers the reply.
  std::deque<std::function<void()>> posted;
  // Both lambdas capture this, so a Harness must not be copied or moved: the new dispatcher would
  // go on filling the old object's queues. Helpers therefore take it by reference.
  Dispatcher dispatcher{[this](std::function<void()> task) { spawned.push_back(std::move(task)); },
                        [this](std::function<void()> task) { posted.push_back(std::move(task)); }};
  lib::Shell* shell = nullptr;  // commands under test never touch it

  // Holds replies in the order they were delivered, which can differ from the order of sending.
  std::vector<Reply> replies;
  void send(const std::string& name, Json args = Json::object()) {
    dispatcher.dispatch(*shell, Request{name, "main", std::move(args), {}, {}, {}},
                        [this](Reply reply) { replies.push_back(std::move(reply)); });
  }
  static std::string text(const Reply& reply) { return std::string(reply.body.begin(), reply.body.end()); }
};

// Registers one command with a required argument and one with an optional argument. Each echoes
// what it read, so the reply shows how the arguments were understood.
Harness& with_read_file(Harness& harness) {
  harness.dispatcher.add_async("read_file", [](Call& call) -> Outcome { return Json{{"path", call.args.required<std::string>("path")}}; });
  harness.dispatcher.add_async("write_file", [](Call& call) -> Outcome {
    const auto expected = call.args.optional<std::uint64_t>("expected");
    return Json(expected ? Json(*expected) : Json("no stamp check"));
  });
  return harness;
}

TEST(Dispatcher, AnswersTheBridgeFailureTexts) {
  Harness harness;
  with_read_file(harness);
  // Names match by exact letter case, so Read_file is unknown. A null path is reported as missing
  // and not as a value of the wrong type, while 42 is reported as a wrong type together with the
  // value found.
  struct Case {
    const char* name;
    Json args;
    const char* reply;
  } cases[] = {
      {"read_filex", Json::object(), R"("Command read_filex not found")"},
      {"Read_file", Json::object(), R"("Command Read_file not found")"},
      {"read_file", Json::object(), R"("command read_file missing required key path")"},
      {"read_file", Json{{"path", nullptr}}, R"("command read_file missing required key path")"},
      {"read_file", Json{{"path", 42}}, R"("invalid args `path` for command `read_file`: expected a string, found the integer 42")"},
      {"write_file", Json{{"expected", "soon"}},
       R"("invalid args `expected` for command `write_file`: expected an unsigned integer, found a string")"},
  };
  for (const auto& c : cases) {
    harness.replies.clear();
    harness.send(c.name, c.args);
    // The queues are drained in a loop, not popped once, so the same steps serve an unknown name,
    // which has no command to run on a worker.
    while (!harness.spawned.empty()) {
      auto task = std::move(harness.spawned.front());
      harness.spawned.pop_front();
      task();
    }
    while (!harness.posted.empty()) {
      auto task = std::move(harness.posted.front());
      harness.posted.pop_front();
      task();
    }
    // Stops the test when no reply came, because the lines below index the first one.
    ASSERT_EQ(harness.replies.size(), 1u) << c.name;
    EXPECT_EQ(harness.replies[0].status, 400) << c.name;
    EXPECT_EQ(Harness::text(harness.replies[0]), c.reply) << c.name;
  }
}

TEST(Dispatcher, TreatsNullAndAbsentAlike) {
  Harness harness;
  with_read_file(harness);
  for (const Json& args : {Json::object(), Json{{"expected", nullptr}}}) {
    harness.send("write_file", args);
    // Both queues are emptied in each round, so the front entry belongs to the request just sent.
    // The worker task must run first, since it is what fills posted.
    harness.spawned.front()();
    harness.spawned.pop_front();
    harness.posted.front()();
    harness.posted.pop_front();
  }
  ASSERT_EQ(harness.replies.size(), 2u);
  EXPECT_EQ(Harness::text(harness.replies[0]), R"("no stamp check")");
  EXPECT_EQ(Harness::text(harness.replies[1]), R"("no stamp check")");
}

TEST(Dispatcher, SendsErrorsAsStringsAndFileErrorsAsObjects) {
  Harness harness;
  // One letter and no letters are the shortest error texts; each still has to arrive as a quoted
  // JSON string.
  harness.dispatcher.add_sync("one_letter", [](Call&) -> Outcome { return error::Error("x"); });
  harness.dispatcher.add_sync("empty", [](Call&) -> Outcome { return error::Error(""); });
  // A Failure carries its JSON through unchanged, so the page receives a record it can inspect and
  // not a string.
  harness.dispatcher.add_sync("changed", [](Call&) -> Outcome { return Failure{Json{{"kind", "changed"}}}; });
  // An exception does not escape from dispatch; its what() text becomes the reply.
  harness.dispatcher.add_sync("throws", [](Call&) -> Outcome { throw std::runtime_error("went wrong"); });
  harness.dispatcher.add_sync("bytes", [](Call&) -> Outcome { return Bytes{1, 2, 3}; });
  for (const char* name : {"one_letter", "empty", "changed", "throws", "bytes"}) harness.send(name);
  ASSERT_EQ(harness.replies.size(), 5u);
  EXPECT_EQ(Harness::text(harness.replies[0]), R"("x")");
  EXPECT_EQ(Harness::text(harness.replies[1]), R"("")");
  EXPECT_EQ(Harness::text(harness.replies[2]), R"({"kind":"changed"})");
  EXPECT_EQ(Harness::text(harness.replies[3]), R"("went wrong")");
  // The first four replies are JSON, including the one from the exception. The fifth holds raw
  // bytes and keeps them unencoded.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(harness.replies[i].mime, "application/json");
  EXPECT_EQ(harness.replies[4].status, 200);
  EXPECT_EQ(harness.replies[4].mime, "application/octet-stream");
  EXPECT_EQ(harness.replies[4].body, (Bytes{1, 2, 3}));
}

TEST(Dispatcher, RunsSyncCommandsAtOnceAndAsyncOnesOnTheRuntime) {
  Harness harness;
  harness.dispatcher.add_sync("now", [](Call&) -> Outcome { return Json(1); });
  harness.dispatcher.add_async("later", [](Call&) -> Outcome { return Json(2); });
  // Sent first but answered second: this command waits in the queues while the sync one answers
  // inside send.
  harness.send("later");
  harness.send("now");
  ASSERT_EQ(harness.replies.size(), 1u);
  EXPECT_EQ(Harness::text(harness.replies[0]), "1");
  ASSERT_EQ(harness.spawned.size(), 1u);
  harness.spawned.front()();
  EXPECT_EQ(harness.replies.size(), 1u) << "an async reply comes back through the main loop";
  harness.posted.front()();
  ASSERT_EQ(harness.replies.size(), 2u);
  EXPECT_EQ(Harness::text(harness.replies[1]), "2");
}

TEST(Dispatcher, RefusesANameRegisteredTwice) {
  Harness harness;
  harness.dispatcher.add_sync("take_opened_file", [](Call&) -> Outcome { return Outcome::none(); });
  // The first registration was sync and this one is async, so the two kinds share one set of
  // names.
  EXPECT_THROW(harness.dispatcher.add_async("take_opened_file", [](Call&) -> Outcome { return Outcome::none(); }), std::logic_error);
}

TEST(Dispatcher, AnswersUnwritableTextWithTheSerialisersReason) {
  Harness harness;
  // The byte ff cannot occur in UTF-8, so the serialiser refuses to write this failure record.
  harness.dispatcher.add_sync("bad_text", [](Call&) -> Outcome { return Failure{Json{{"kind", "io"}, {"message", "\xff"}}}; });
  harness.send("bad_text");
  ASSERT_EQ(harness.replies.size(), 1u);
  // The reply must itself be valid JSON although the failure could not be written. Only a fragment
  // of the text is checked, since the full wording belongs to the JSON library.
  const auto reply = Json::parse(Harness::text(harness.replies[0]));
  ASSERT_TRUE(reply.is_string());
  EXPECT_NE(reply.get<std::string>().find("UTF-8"), std::string::npos);
}

TEST(Dispatcher, ReadsTheBodyOfAnAsyncCommandOnItsWorkerAndFailsWhatCannotBeRead) {
  Harness harness;
  harness.dispatcher.add_async("write_file", [](Call& call) -> Outcome { return Json(call.args.required<std::string>("text")); });
  int loaded = 0;
  // A loader fills in the request's arguments and returns nothing on success, or returns the
  // reason when it fails.
  Request request{"write_file", "main", nullptr, {}, {}, [&](Request& each) -> std::optional<std::string> {
                    ++loaded;
                    each.args = Json{{"text", "whole"}};
                    return std::nullopt;
                  }};
  harness.dispatcher.dispatch(*harness.shell, request, [&](Reply reply) { harness.replies.push_back(std::move(reply)); });
  EXPECT_EQ(loaded, 0) << "the body is read on the worker, not on the main thread";
  harness.spawned.front()();
  harness.posted.front()();
  EXPECT_EQ(loaded, 1);
  request.load = [](Request&) -> std::optional<std::string> { return "the body could not be read"; };
  harness.dispatcher.dispatch(*harness.shell, request, [&](Reply reply) { harness.replies.push_back(std::move(reply)); });
  // The first request's tasks were run but not popped, so the second request's tasks are the ones
  // at the back.
  harness.spawned.back()();
  harness.posted.back()();
  ASSERT_EQ(harness.replies.size(), 2u);
  EXPECT_EQ(Harness::text(harness.replies[0]), R"("whole")");
  EXPECT_EQ(harness.replies[1].status, 400);
  EXPECT_EQ(Harness::text(harness.replies[1]), R"("the body could not be read")");
}

TEST(Dispatcher, ReadsTheBodyOfADeferredCommandBeforeItRuns) {
  Harness harness;
  // Keeps the command's answer back until the test asks for it, and shows by being set that the
  // handler has run.
  std::optional<Dispatcher::Respond> held;
  harness.dispatcher.add_deferred("print_page", [&](Call& call, Dispatcher::Respond respond) {
    const Json job = call.args.any("job");
    // The closure copies respond and job because it is called after the handler has returned. The
    // Reply parameter is ignored and is there only to fit the Respond type.
    held = [respond, job](Reply) { respond(lib::bridge::reply_of(Outcome(job))); };
  });
  // Makes a loader that supplies the job when given no text, and otherwise fails with that text
  // and leaves the arguments alone.
  const auto loading = [](std::optional<std::string> refused) {
    return [refused](Request& each) -> std::optional<std::string> {
      if (!refused) each.args = Json{{"job", "whole"}};
      return refused;
    };
  };
  const auto respond = [&](Reply reply) { harness.replies.push_back(std::move(reply)); };
  harness.dispatcher.dispatch(*harness.shell, Request{"print_page", "main", nullptr, {}, {}, loading(std::nullopt)}, respond);
  // No queue has been run yet, so the body was loaded and the handler called within dispatch
  // itself.
  ASSERT_TRUE(held);
  (*held)(Reply{});
  // The refused load answers directly: this second reply arrives without held being called again.
  harness.dispatcher.dispatch(*harness.shell, Request{"print_page", "main", nullptr, {}, {}, loading("the body could not be read")},
                              respond);
  ASSERT_EQ(harness.replies.size(), 2u);
  EXPECT_EQ(Harness::text(harness.replies[0]), R"("whole")");
  EXPECT_EQ(harness.replies[1].status, 400);
  EXPECT_EQ(Harness::text(harness.replies[1]), R"("the body could not be read")");
}

// A stream whose reads fail, as a body cut off in transit does.
GInputStream* failing_stream() { return g_unix_input_stream_new(open("/", O_RDONLY | O_DIRECTORY), TRUE); }

TEST(Transport, LoadsRecordsAndRawBodiesAndRefusesAnythingElse) {
  const auto load = [](const std::string& text, bool is_json) {
    Request request{"write_file", "main", nullptr, {}, {}, {}};
    // The stream owns the copied text and frees it through g_free, so it does not depend on the
    // string passed in.
    GInputStream* stream = g_memory_input_stream_new_from_data(g_strdup(text.c_str()), static_cast<gssize>(text.size()), g_free);
    const auto refused = lib::bridge::load_arguments(request, stream, is_json);
    g_object_unref(stream);
    return std::pair{refused, request};
  };
  EXPECT_EQ(load(R"({"path": "/a"})", true).second.args, Json::parse(R"({"path": "/a"})"));
  // An empty body counts as an empty record, whereas the JSON text null is refused below.
  EXPECT_EQ(load("", true).second.args, Json::object());
  EXPECT_EQ(load("raw\n", false).second.body, (Bytes{'r', 'a', 'w', '\n'}));
  // A body of several reads, ending inside the last, arrives whole and no longer.
  std::string large(3 * 64 * 1024 + 17, '\0');
  // The size is 196625 bytes. The pattern repeats every 23 letters and 65536 leaves a remainder of
  // 9 when divided by 23, so 64 KiB blocks that were swapped or repeated would not match.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  EXPECT_EQ(load(large, false).second.body, Bytes(large.begin(), large.end()));
  // These are valid JSON but not records, so their message differs from that of the unfinished
  // brace, which does not parse.
  for (const char* text : {"[5]", "5", R"("path")", "null"}) {
    EXPECT_EQ(load(text, true).first, "The arguments of write_file are not a JSON record.") << text;
  }
  EXPECT_EQ(load("{", true).first, "The arguments of write_file are not valid JSON.");

  Request request{"write_file", "main", nullptr, {}, {}, {}};
  // Opening the directory succeeds and reading from it fails, so the error arises during the read
  // and not before.
  GInputStream* broken = failing_stream();
  const auto refused = lib::bridge::load_arguments(request, broken, false);
  g_object_unref(broken);
  ASSERT_TRUE(refused);
  // Only the beginning is compared, because what follows is the system's reason and its wording
  // can vary.
  EXPECT_TRUE(refused->starts_with("The request write_file failed: the request body could not be read: ")) << *refused;
  EXPECT_TRUE(request.body.empty());
}

}  // namespace
