/*
 * Builds the application context from compiled-in files, stopping at the first thing that is
 * missing or malformed. The manifest and the grant table are parsed from JSON, then the icon and
 * the start page are checked, and each failure travels as an exception. The thread wrapper turns
 * that exception into an empty result and a line on standard error, and the outermost function
 * turns the empty result into the end of the process. Grants built here later answer permission
 * questions by an exact operation name and a wildcard match on the window label.
 */
#include "lib/context.hh"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "lib/gobject_ptr.hh"

extern "C" GResource* lumisoria_app_get_resource(void);
extern "C" void lumisoria_app_register_resource(void);

namespace lib {

namespace {

std::string app_file(const char* path) {
  static std::once_flag once;
  // Registration happens once per process, even when several threads ask for files at the same
  // moment.
  std::call_once(once, lumisoria_app_register_resource);
  GBytesPtr data(g_resource_lookup_data(lumisoria_app_get_resource(), path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!data) throw std::runtime_error(std::string("missing compiled-in file ") + path);
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(data.get(), &size));
  // The length comes from the resource, so binary content such as the icon keeps its zero bytes.
  return std::string(bytes, size);
}

}  // namespace

// Each "*" first covers nothing and grows by one character at every later mismatch. With "a*bc"
// and "abxbc", the star is at 1 and "b" matches, then "x" fails against "c"; resume moves to 2 and
// then 3, where "bc" fits, so the star covers "bx" and the result is true.
bool label_matches(const std::string& pattern, const std::string& label) {
  // Iterative glob with backtracking to the last "*".
  std::size_t p = 0, l = 0, star = std::string::npos, resume = 0;
  while (l < label.size()) {
    // The star is tested before the literal comparison, so a "*" in the label cannot make the
    // pattern's star count as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string::npos) {
      p = star + 1;
      l = ++resume;
    } else {
      // Without an earlier star there is nothing to widen, so the first mismatch is final.
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The label is used up here; a pattern with characters left, such as "main-" against "main",
  // does not match.
  return p == pattern.size();
}

// Both halves must hold: the operation is listed under exactly this component, and at least one
// pattern fits the label. An unknown component or an empty pattern list therefore refuses.
bool Grants::allows(const std::string& label, const std::string& component, const std::string& operation) const {
  const auto found = operations.find(component);
  if (found == operations.end() || !found->second.contains(operation)) return false;
  for (const auto& pattern : window_patterns) {
    if (label_matches(pattern, label)) return true;
  }
  return false;
}

Manifest parse_manifest(const std::string& json_text) {
  const auto json = nlohmann::json::parse(json_text);
  Manifest manifest;
  manifest.product_name = json.at("productName").get<std::string>();
  manifest.version = json.at("version").get<std::string>();
  manifest.identifier = json.at("identifier").get<std::string>();
  manifest.description = json.at("description").get<std::string>();
  const auto& window = json.at("window");
  manifest.window.label = window.at("label").get<std::string>();
  manifest.window.page = window.at("page").get<std::string>();
  manifest.window.title = window.at("title").get<std::string>();
  manifest.window.width = window.at("width").get<int>();
  manifest.window.height = window.at("height").get<int>();
  manifest.window.min_width = window.at("minWidth").get<int>();
  manifest.window.min_height = window.at("minHeight").get<int>();
  manifest.window.visible = window.at("visible").get<bool>();
  // A build without a key could never check an update, so it is refused here rather than later.
  const auto& updater = json.at("updater");
  manifest.updater.public_key = updater.at("pubkey").get<std::string>();
  // This field may be absent, and then the stricter setting applies; a value that is not a boolean
  // still throws.
  manifest.updater.require_signed_version = updater.value("requireSignedVersion", true);
  if (manifest.updater.public_key.empty()) throw std::runtime_error("the manifest's updater has no public key");
  if (!g_application_id_is_valid(manifest.identifier.c_str())) {
    throw std::runtime_error("the application identifier is not a valid D-Bus name: " + manifest.identifier);
  }
  return manifest;
}

Grants parse_grants(const std::string& json_text) {
  const auto json = nlohmann::json::parse(json_text);
  Grants grants;
  grants.window_patterns = json.at("windows").get<std::vector<std::string>>();
  for (const auto& [component, names] : json.at("operations").items()) {
    // Names gather in a set, so duplicates collapse. A component with an empty list gets no entry,
    // which the permission check treats like an unknown component.
    for (const auto& name : names) grants.operations[component].insert(name.get<std::string>());
  }
  return grants;
}

Context inner() {
  Context context{parse_manifest(app_file("/app/manifest.json")), parse_grants(app_file("/app/grants.json")), Resources::embedded(), {}};
  const std::string icon = app_file("/app/icon-32.rgba");
  // Four bytes per pixel make 32 * 32 * 4 = 4096 bytes; any other length is rejected before the
  // pixels are copied.
  if (icon.size() != Context::icon_size * Context::icon_size * 4) throw std::runtime_error("the window icon is not 32 x 32 RGBA");
  context.icon_rgba.assign(icon.begin(), icon.end());
  if (!context.resources.lookup("index.html")) throw std::runtime_error("the embedded web build has no index.html");
  return context;
}

namespace {

// Shared between the starting thread and the new one. The builder is borrowed, and whether the
// result is filled, not the failure text, decides success.
struct ThreadJob {
  const std::function<Context()>* builder;
  std::optional<Context> result;
  std::string failure;
};

// Catches everything, because an exception that left a thread's start function would terminate the
// process.
void* run_job(void* data) {
  auto* job = static_cast<ThreadJob*>(data);
  try {
    job->result = (*job->builder)();
  } catch (const std::exception& error) {
    job->failure = error.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

}  // namespace

std::optional<Context> build_on_own_thread(const std::function<Context()>& builder, bool* thread_failed) {
  if (thread_failed) *thread_failed = false;
  // The job lives on this stack frame, which is sound because the function does not return before
  // the thread is joined.
  ThreadJob job{&builder, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, run_job, &job);
  // The attributes are no longer needed once creation was attempted; destroying them here covers
  // the failure path as well.
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    if (thread_failed) *thread_failed = true;
    return std::nullopt;
  }
  // Joining also orders the memory accesses, so the result and failure text can be read without a
  // lock.
  pthread_join(thread, nullptr);
  if (!job.result) std::fprintf(stderr, "lumisoria: the application context failed while it was being created: %s\n", job.failure.c_str());
  return std::move(job.result);
}

Context context_or_exit(const std::function<Context()>& builder) {
  bool thread_failed = false;
  auto context = build_on_own_thread(builder, &thread_failed);
  if (thread_failed) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::abort();
  }
  // The reason has already been printed by the thread wrapper, so this adds no second line.
  if (!context) std::exit(101);
  return std::move(*context);
}

}  // namespace lib
