#include "lib/bridge/dispatcher.hh"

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
    return Failure{Json("the command failed")};
  }
}

Dispatcher::Dispatcher(Spawn spawn, Post post) : spawn_(std::move(spawn)), post_(std::move(post)) {}

Dispatcher::Dispatcher()
    : Dispatcher([](std::function<void()> task) { Runtime::instance().spawn(std::move(task)); },
                 [](std::function<void()> reply) { post_to_main_loop(std::move(reply)); }) {}

void Dispatcher::add(const std::string& name, Command command, bool is_async) {
  if (!commands_.emplace(name, Entry{std::move(command), is_async}).second) {
    throw std::logic_error("the command " + name + " is registered twice");
  }
}

void Dispatcher::add_sync(const std::string& name, Command command) { add(name, std::move(command), false); }

void Dispatcher::add_async(const std::string& name, Command command) { add(name, std::move(command), true); }

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> found;
  for (const auto& [name, entry] : commands_) found.push_back(name);
  return found;
}

void Dispatcher::dispatch(Shell& shell, Request request, Respond respond) const {
  const auto found = commands_.find(request.name);
  if (found == commands_.end()) {
    respond(reply_of(Failure{Json("Command " + request.name + " not found")}));
    return;
  }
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
  auto held = std::make_shared<Request>(std::move(request));
  spawn_([run, held, respond = std::move(respond), post = post_]() mutable {
    auto reply = std::make_shared<Reply>(run(*held));
    held.reset();
    post([reply, respond = std::move(respond)] { respond(std::move(*reply)); });
  });
}

}  // namespace lib::bridge
