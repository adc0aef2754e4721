/*
 * Looks up a request's command by name, runs it and turns its outcome into a reply for the page.
 * Dispatch first applies the gate whose prefix matches the name, then takes one of three paths: a
 * deferred command is handed the respond callback, a synchronous one runs and answers on the
 * calling thread, and an asynchronous one runs through spawn_ and answers through post_. The
 * command table and the gates are read without a lock, so registration belongs before the first
 * request.
 */
#include "lib/bridge/dispatcher.hh"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

#include "lib/main_loop.hh"
#include "lib/runtime.hh"

namespace lib::bridge {

namespace {

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Reply json_reply(int status, const Json& value) {
  std::string text;
  try {
    text = value.dump();
  } catch (const Json::exception& failure) {
    // A value that cannot be written (text that is not UTF-8) is answered with the reason.
    text = Json(std::string(failure.what())).dump(-1, ' ', true, Json::error_handler_t::replace);
    // A success that cannot be written becomes a 500, while a 400 stays a 400, so a failure with
    // unwritable text still reaches the page as that failure.
    status = status == 200 ? 500 : status;
  }
  return Reply{status, "application/json", text_bytes(text)};
}

}  // namespace

Reply reply_of(const Outcome& outcome) {
  if (outcome.is_failure()) return json_reply(400, outcome.failure().value);
  if (outcome.is_bytes()) return Reply{200, "application/octet-stream", outcome.bytes()};
  return json_reply(200, outcome.json());
}

Outcome run_command(const Dispatcher::Command& command, Call& call) {
  try {
    return command(call);
  } catch (const ArgumentFailure& failure) {
    return Failure{Json(failure.message)};
  } catch (const std::exception& failure) {
    return Failure{Json(std::string(failure.what()))};
  } catch (...) {
    // A thrown value outside std::exception has no text to pass on, so a fixed sentence is given.
    return Failure{Json("the command failed")};
  }
}

Dispatcher::Dispatcher(Spawn spawn, Post post) : spawn_(std::move(spawn)), post_(std::move(post)) {}

Dispatcher::Dispatcher()
    : Dispatcher([](std::function<void()> task) { Runtime::instance().spawn(std::move(task)); },
                 [](std::function<void()> reply) { post_to_main_loop(std::move(reply)); }) {}

void Dispatcher::add(const std::string& name, Entry entry) {
  // emplace leaves an existing entry as it was, so the first registration still stands when the
  // second one throws.
  if (!commands_.emplace(name, std::move(entry)).second) {
    throw std::logic_error("the command " + name + " is registered twice");
  }
}

// The empty third member marks the entry as not deferred: dispatch tests that function for
// emptiness before it looks at is_async.
void Dispatcher::add_sync(const std::string& name, Command command) { add(name, Entry{std::move(command), false, {}}); }

void Dispatcher::add_async(const std::string& name, Command command) { add(name, Entry{std::move(command), true, {}}); }

void Dispatcher::add_deferred(const std::string& name, Deferred command) { add(name, Entry{{}, false, std::move(command)}); }

void Dispatcher::add_gate(const std::string& prefix, Check check, std::function<std::string(const std::string&)> missing) {
  // Order matters when prefixes overlap: dispatch applies the first gate that matches and no later
  // one.
  gates_.push_back(Gate{prefix, std::move(check), std::move(missing)});
}

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> found;
  for (const auto& [name, entry] : commands_) found.push_back(name);
  return found;
}

void Dispatcher::dispatch(Shell& shell, Request request, Respond respond) const {
  const auto found = commands_.find(request.name);
  const auto gate = std::find_if(gates_.begin(), gates_.end(), [&](const Gate& each) { return request.name.starts_with(each.prefix); });
  if (gate != gates_.end()) {
    // Read first, so the check sees the arguments, and a body that cannot be read fails as such.
    if (request.load) {
      if (auto refused = request.load(request)) return respond(reply_of(Failure{Json(*refused)}));
      // Cleared so the body is not read twice. A second read of the used-up stream would find it
      // empty, and load_arguments would then replace the arguments with an empty record.
      request.load = nullptr;
    }
    // The check comes before the table's answer, so a refused page gets the same text whether or
    // not the name is registered.
    if (auto refused = gate->check(shell, request)) return respond(reply_of(Failure{Json(*refused)}));
    if (found == commands_.end()) return respond(reply_of(Failure{Json(gate->missing(request.name))}));
  }
  if (found == commands_.end()) {
    respond(reply_of(Failure{Json("Command " + request.name + " not found")}));
    return;
  }
  if (const Deferred& deferred = found->second.deferred) {
    // A deferred command outside a gated family still reads its body before it runs.
    if (request.load) {
      if (auto refused = request.load(request)) return respond(reply_of(Failure{Json(*refused)}));
      request.load = nullptr;
    }
    // This call lives only until dispatch returns, so a deferred command must copy whatever it
    // needs once its dialog closes.
    Call call{shell, request.label, Args(request.name, std::move(request.args), std::move(request.body), std::move(request.headers))};
    try {
      deferred(call, respond);
    } catch (const ArgumentFailure& failure) {
      // Nothing was started, so the reply is still ours to give.
      respond(reply_of(Failure{Json(failure.message)}));
    } catch (const std::exception& failure) {
      respond(reply_of(Failure{Json(std::string(failure.what()))}));
    }
    return;
  }
  // The reference may be used later on a worker. Map entries do not move when others are added, so
  // it holds as long as the dispatcher lives.
  const Command& command = found->second.command;
  // Loads the body, runs the command and gives its reply; nothing it throws leaves it.
  auto run = [&shell, &command](Request& each) -> Reply {
    try {
      if (each.load) {
        if (auto refused = each.load(each)) return reply_of(Failure{Json(*refused)});
      }
      Call call{shell, each.label, Args(each.name, std::move(each.args), std::move(each.body), std::move(each.headers))};
      return reply_of(run_command(command, call));
    } catch (const std::exception& failure) {
      return reply_of(Failure{Json(std::string(failure.what()))});
    } catch (...) {
      return reply_of(Failure{Json("the command failed")});
    }
  };
  if (!found->second.is_async) {
    respond(run(request));
    return;
  }
  // Shared because std::function copies its captures when it is copied; this way a large body is
  // not copied with the task.
  auto held = std::make_shared<Request>(std::move(request));
  spawn_([run, held, respond = std::move(respond), post = post_]() mutable {
    auto reply = std::make_shared<Reply>(run(*held));
    held.reset();
    // respond travels with the reply and runs wherever post_ takes it, not on the worker.
    post([reply, respond = std::move(respond)] { respond(std::move(*reply)); });
  });
}

}  // namespace lib::bridge
