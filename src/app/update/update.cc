/*
 * Finds out whether a newer release exists, remembers it, and connects both the check and the
 * installer to the shell. `init` builds one `Service` and starts a detached thread that runs
 * `schedule`; the commands look the same service up, so the thread and the windows share one
 * `Checker`. Each check fetches the release answer, validates it, compares it with the running
 * version and announces only a change. Announcements and installer progress travel through
 * `post_all` to the main loop. `init` has to run before a command needs the service, and after
 * `Updater` is registered.
 */
#include "app/update/update.hh"

#include <cstdlib>
#include <thread>

#include <gio/gio.h>

#include "app/browser/browser.hh"
#include "app/update/install.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/bridge/events.hh"
#include "lib/gobject_ptr.hh"
#include "lib/main_loop.hh"
#include "lib/runtime.hh"
#include "lib/shell.hh"
#include "update/json.hh"
#include "update/version.hh"

#ifndef LUMISORIA_VENDOR_HOST
#define LUMISORIA_VENDOR_HOST "lumisoria.app"
#endif

namespace app::update {

namespace {

using lib::bridge::Json;

constexpr std::size_t release_body_limit = 65536;
constexpr const char* user_agent = "Lumisoria/1.0.0";

// Built the first time a request needs it; a failed build is not tried again.
std::shared_ptr<const ::update::http::Client> shared_client(const Endpoints& endpoints) {
  // The update thread and a command may get here at the same time, hence `call_once`. Only the
  // first caller's endpoints shape the client. If making it fails, the pointer stays null and the
  // release check returns "no release client".
  static std::once_flag once;
  static std::shared_ptr<const ::update::http::Client> client;
  std::call_once(once, [&endpoints] {
    auto made = ::update::http::Client::make(user_agent);
    if (!made) return;
    // Done before the client is shared, because callers receive it as const.
    if (!endpoints.test_origin.empty()) made.value()->allow_test_origin(endpoints.test_origin);
    client = made.value();
  });
  return client;
}

// Posted, never delivered on the spot: the sender may hold the release lock that the main
// thread's `new_version` takes.
void post_all(lib::Shell& shell, const std::string& name, Json payload) {
  lib::post_to_main_loop([&shell, name, payload = std::move(payload)] { lib::bridge::emit_all(shell, name, payload); });
}

std::shared_ptr<Service> service_of(lib::Shell& shell) {
  auto service = shell.states().find<Service>();
  if (!service) throw std::logic_error("the update service is not registered");
  return service;
}

}  // namespace

std::optional<Release> read_release(const std::string& text) {
  const auto json = ::update::parse_strict(text);
  if (!json || !json->is_object()) return std::nullopt;
  if (!json->contains("version") || !json->contains("releasedAt")) return std::nullopt;
  const auto& version = json->at("version");
  const auto& released_at = json->at("releasedAt");
  if (!version.is_string() || !released_at.is_string()) return std::nullopt;
  return Release{version.get<std::string>(), released_at.get<std::string>()};
}

Json to_json(const std::optional<Release>& release) {
  if (!release) return nullptr;
  return Json{{"version", release->version}, {"releasedAt", release->released_at}};
}

const char* name_of(Found found) {
  switch (found) {
    case Found::newer: return "newer";
    case Found::latest: return "latest";
    case Found::unreachable: break;
  }
  return "unreachable";
}

std::optional<Release> newer(const Release& release, const std::string& current) {
  if (::update::is_newer(release.version, current)) return release;
  return std::nullopt;
}

Endpoints Endpoints::of_build() {
  Endpoints endpoints;
  const std::string host = std::string("https://") + LUMISORIA_VENDOR_HOST;
  endpoints.base = host + "/api/releases";
  endpoints.notes = host + "/releases";
  const char* test = std::getenv("LUMISORIA_UPDATE_TEST_ORIGIN");
  // The variable counts only if it passes the origin test; otherwise the build's host stays. Just
  // `base` moves to the test origin, so `notes` still points at the vendor's page.
  if (test && ::update::http::is_test_origin(test)) {
    endpoints.test_origin = test;
    endpoints.base = endpoints.test_origin + "/api/releases";
  }
  return endpoints;
}

std::string releases_page(const std::string& notes, const std::string& language) {
  if (language != "de" && language != "ja") return notes;
  std::string page = notes;
  // The 9 below is the length of "/releases" and must change with it. For "de", a path ending in
  // "/releases" ends in "/de/releases" instead; an address without that part is returned
  // unchanged.
  const auto at = page.find("/releases");
  if (at != std::string::npos) page.replace(at, 9, "/" + language + "/releases");
  return page;
}

Updater Updater::of(const lib::Manifest& manifest) { return {manifest.updater.public_key, manifest.updater.require_signed_version}; }

Checker::Checker(Latest latest, Announce announce, std::string current)
    : latest_(std::move(latest)), announce_(std::move(announce)), current_(std::move(current)) {}

Found Checker::check(bool is_asked) {
  auto answer = latest_();
  if (!answer) return Found::unreachable;
  const auto& [status, body] = answer.value();
  if (status < 200 || status > 299) return Found::unreachable;
  const auto release = read_release(std::string(body.begin(), body.end()));
  // A version without usable numbers cannot be compared, so it counts as unreachable rather than
  // as "latest". Like the early returns above, this leaves the release already held untouched.
  if (!release || !::update::numbers(release->version)) return Found::unreachable;
  const auto found = newer(*release, current_);
  {
    std::lock_guard guard(lock_);
    // Finding the same release again is silent, even for an asked check, whose caller still gets
    // `newer` as the result. If the endpoint no longer offers a newer release, the held one is
    // cleared and announced as null. Announcing under the lock keeps the messages in the order of
    // the changes.
    if (found != newer_) {
      newer_ = found;
      announce_(Json{{"release", to_json(found)}, {"isAsked", is_asked}});
    }
  }
  return found ? Found::newer : Found::latest;
}

std::optional<Release> Checker::new_version() const {
  std::lock_guard guard(lock_);
  return newer_;
}

// `automatic_` holds 0 until a window reports the setting, then 1 for off or 2 for on. Going from
// off to on calls for an asked check. A first "on" after the thread's initial wait calls for an
// unasked one, since the schedule has already passed that check; before the wait ends, the
// schedule will make it itself. Repeating "on" does nothing.
std::optional<bool> Checker::set_update_check(bool is_on) {
  const std::uint8_t old = automatic_.exchange(is_on ? 2 : 1);
  if (!is_on) return std::nullopt;
  if (old == 1) return true;
  if (old == 0 && started_.load()) return false;
  return std::nullopt;
}

void schedule(Checker& checker, const std::function<bool(std::chrono::seconds)>& sleep, const std::function<Found()>& run_check) {
  using std::chrono::seconds;
  if (!sleep(seconds(10))) return;
  // Must come before `is_automatic` is read. A first "on" arriving at this moment then either is
  // seen by the loop or sees `started_` set, so its check may run twice but is not missed.
  checker.mark_started();
  for (;;) {
    // The wait is a day even when automatic checking is off, so turning it on does not wake this
    // loop; `set_update_check` covers that case. An unreachable check at 10 s is retried about
    // 3600 s later.
    seconds next(86400);
    if (checker.is_automatic() && run_check() == Found::unreachable) next = seconds(3600);
    if (!sleep(next)) return;
  }
}

void init(lib::Shell& shell) {
  auto service = std::make_shared<Service>();
  service->endpoints = Endpoints::of_build();
  const Endpoints endpoints = service->endpoints;
  service->checker = std::make_shared<Checker>(
      [endpoints]() -> error::Result<::update::http::Answer> {
        const auto client = shared_client(endpoints);
        if (!client) return error::Error("no release client");
        ::update::http::Limits limits;
        limits.body = release_body_limit;
        return client->get(endpoints.base + "/latest", limits);
      },
      [&shell](const Json& told) { post_all(shell, "new-version", told); });
  const auto updater = shell.states().find<Updater>();
  ::update::Settings settings;
  // Without a registered `Updater` the settings keep their defaults, so the order of registration
  // matters here.
  if (updater) settings = {updater->public_key, updater->require_signed_version};
  const auto kind = install::build();
  // The maker copies what it needs because it is called long after `init` has returned, once for
  // each run that gets past the package kind test.
  service->installer = std::make_shared<install::Runner>(
      kind, endpoints.base,
      [endpoints, settings, kind](const std::string& endpoint) {
        ::update::UpdaterParts parts;
        parts.settings = settings;
        parts.current_version = own_version;
        parts.target = ::update::Target::of_build(kind.value_or(""));
        parts.client = shared_client(endpoints);
        parts.installer = std::make_shared<::update::PkexecInstaller>(kind.value_or(""));
        return ::update::Updater::make(endpoint, std::move(parts));
      },
      [&shell](const Json& progress) { post_all(shell, "update-progress", progress); });
  shell.states().manage(service);
  // Detached and holding nothing across its sleeps, so quitting never waits for it.
  std::thread([checker = service->checker] {
    schedule(
        *checker,
        [](std::chrono::seconds wait) {
          // Answering true every time keeps the schedule going until the process ends.
          std::this_thread::sleep_for(wait);
          return true;
        },
        [&checker] { return lib::Runtime::instance().block_on<Found>([&checker] { return checker->check(false); }); });
  }).detach();
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  using lib::bridge::Outcome;
  // The check waits for the endpoint's answer, unlike `new_version`, which only copies the release
  // held.
  dispatcher.add_async("check_update", [](Call& call) -> Outcome { return Json(name_of(service_of(call.shell)->checker->check(true))); });
  dispatcher.add_sync("new_version", [](Call& call) -> Outcome { return to_json(service_of(call.shell)->checker->new_version()); });
  dispatcher.add_sync("set_update_check", [](Call& call) -> Outcome {
    const bool is_on = call.args.required<bool>("isOn");
    auto checker = service_of(call.shell)->checker;
    if (const auto is_asked = checker->set_update_check(is_on)) {
      // The command returns without waiting for the request; the captured pointer keeps the
      // checker alive until it is done.
      lib::Runtime::instance().spawn_blocking([checker, asked = *is_asked] { checker->check(asked); });
    }
    return Outcome::none();
  });
  dispatcher.add_sync("open_releases", [](Call& call) -> Outcome {
    app::browser::open(releases_page(service_of(call.shell)->endpoints.notes, call.args.required<std::string>("language")));
    return Outcome::none();
  });
  dispatcher.add_sync("can_update", [](Call& call) -> Outcome { return Json(service_of(call.shell)->installer->can_update()); });
  dispatcher.add_sync("update_progress", [](Call& call) -> Outcome { return service_of(call.shell)->installer->progress(); });
  dispatcher.add_async("update_app", [](Call& call) -> Outcome {
    // A failed update is not an error of this command: windows learn of it from the "failed"
    // progress.
    service_of(call.shell)->installer->update_app();
    return Outcome::none();
  });
}

}  // namespace app::update
