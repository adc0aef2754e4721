// The real program with a few commands of its own, so the transport can be proven end to end.
#include <chrono>
#include <thread>

#include "lib/bridge/dispatcher.hh"
#include "lib/environment.hh"
#include "lib/run.hh"
#include "lib/shell.hh"
#include "window/documents/documents.hh"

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
  // The windows as the shell and the registry see them, for tests that cannot drive new windows.
  commands.add_sync("probe_windows", [](Call& call) -> Outcome {
    Json visible = Json::array();
    for (const auto& label : call.shell.labels()) {
      if (lib::Window* window = call.shell.window(label); window && window->is_visible()) visible.push_back(label);
    }
    auto& documents = window::documents::of(call.shell);
    std::lock_guard lock(documents.lock);
    Json registered = Json::object();
    for (const auto& [label, document] : documents.windows) {
      registered[label] = {{"path", document.path ? Json(*document.path) : Json(nullptr)},
                           {"untouched", document.untouched},
                           {"opened", document.opened ? Json(*document.opened) : Json(nullptr)}};
    }
    return Json{{"labels", call.shell.labels()},
                {"visible", visible},
                {"front", documents.front ? Json(*documents.front) : Json(nullptr)},
                {"registered", registered}};
  });
}

}  // namespace

int main(int argc, char** argv) {
  lib::environment::ProcessVariables variables;
  lib::environment::edit(variables);
  lib::run(argc, argv, probe_commands);
}
