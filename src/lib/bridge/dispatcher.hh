// The table of named commands, and the dispatch of one request to its command.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <string>

#include "lib/bridge/command.hh"

namespace lib::bridge {

/// One reply as it goes back to the page.
struct Reply {
  int status = 200;
  std::string mime;
  Bytes body;
};

/// A request as the transport received it.
struct Request {
  std::string name;
  std::string label;
  Json args;  ///< the JSON object of arguments (null for raw-body requests)
  Bytes body;
  std::map<std::string, std::string> headers;
  /// Reads the body into `args` or `body` where the command runs (on a worker for asynchronous
  /// commands); its failure text fails the request. Absent: the request is already complete.
  std::function<std::optional<std::string>(Request&)> load;
};

/// Turns an outcome into the reply the page receives.
Reply reply_of(const Outcome& outcome);

/// The command table; every request is answered exactly once.
class Dispatcher {
public:
  using Command = std::function<Outcome(Call&)>;
  using Respond = std::function<void(Reply)>;
  /// A command that answers later (a dialog, once closed) through `respond`, exactly once; what
  /// it throws before taking the reply is answered for it.
  using Deferred = std::function<void(Call&, Respond)>;
  /// The check in front of a family of names: a failure text refuses the request.
  using Check = std::function<std::optional<std::string>(Shell&, const Request&)>;
  /// Hands work to another thread; the default is the runtime's workers.
  using Spawn = std::function<void(std::function<void()>)>;
  /// Brings a finished asynchronous reply back to the main thread.
  using Post = std::function<void(std::function<void()>)>;

  Dispatcher(Spawn spawn, Post post);
  /// A dispatcher on the process's runtime and GLib's main loop.
  Dispatcher();

  /// Registers a command that runs at once on the main thread; a name can be registered once.
  void add_sync(const std::string& name, Command command);
  /// Registers a command that runs as a task of the runtime.
  void add_async(const std::string& name, Command command);
  /// Registers a command that runs on the main thread and answers through its `respond`.
  void add_deferred(const std::string& name, Deferred command);
  /// Puts a check in front of every name starting with `prefix`, run on the main thread once
  /// the body is read; `missing` words the failure for a name it passes that the table lacks.
  void add_gate(const std::string& prefix, Check check, std::function<std::string(const std::string&)> missing);
  bool has(const std::string& name) const { return commands_.contains(name); }
  /// The registered names, in order.
  std::vector<std::string> names() const;

  /// Dispatches one request; `respond` is called exactly once, on the calling thread for
  /// synchronous commands and failures of the request, through `post` for asynchronous ones.
  void dispatch(Shell& shell, Request request, Respond respond) const;

private:
  struct Entry {
    Command command;
    bool is_async;
    Deferred deferred;
  };
  struct Gate {
    std::string prefix;
    Check check;
    std::function<std::string(const std::string&)> missing;
  };
  void add(const std::string& name, Entry entry);

  std::map<std::string, Entry> commands_;
  std::vector<Gate> gates_;
  Spawn spawn_;
  Post post_;
};

/// Runs a command, turning an argument failure or an escaped exception into its reply.
Outcome run_command(const Dispatcher::Command& command, Call& call);

}  // namespace lib::bridge
