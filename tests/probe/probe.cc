// The real program with a few commands of its own, so the transport can be proven end to end.
#include <chrono>
#include <thread>

#include "lib/bridge/dispatcher.hh"
#include "lib/environment.hh"
#include "lib/run.hh"

namespace {

using lib::bridge::Call;
using lib::bridge::Json;
using lib::bridge::Outcome;

void probe_commands(lib::bridge::Dispatcher& commands) {
  // Reports what a raw-body request delivered.
  commands.add_async("probe_raw", [](Call& call) -> Outcome {
    const auto& body = call.args.body();
    std::uint64_t sum = 0;
    for (auto byte : body) sum = sum * 31 + byte;
    return Json{{"size", body.size()},
                {"sum", sum},
                {"path", call.args.header("path").value_or("")},
                {"expected", call.args.header("expected") ? Json(*call.args.header("expected")) : Json(nullptr)}};
  });
  // Sends the raw body back as raw bytes.
  commands.add_async("probe_echo", [](Call& call) -> Outcome { return call.args.body(); });
  // Answers after a delay on a worker, so replies can overtake each other.
  commands.add_async("probe_wait", [](Call& call) -> Outcome {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(call.args.required<double>("ms"))));
    return call.args.any("value");
  });
  commands.add_sync("probe_fail", [](Call& call) -> Outcome {
    if (call.args.required<bool>("file")) return lib::bridge::Failure{Json{{"kind", "changed"}}};
    return error::Error("plain failure");
  });
  commands.add_sync("probe_label", [](Call& call) -> Outcome { return Json(call.label); });
}

}  // namespace

int main(int argc, char** argv) {
  lib::environment::ProcessVariables variables;
  lib::environment::edit(variables);
  lib::run(argc, argv, probe_commands);
}
