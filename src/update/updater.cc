/*
 * Takes an update from manifest to installed package. The caller passes the Update from check to
 * download, and then the same Update with the downloaded bytes to install; the Updater itself
 * keeps no progress between these calls. Both download and install go through the private verify,
 * so the package bytes are checked before they are handed out and again before they reach the
 * disk. The calls block for as long as the network or the package tool takes.
 */
#include "update/updater.hh"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <glib.h>
#include <glib/gstdio.h>

#include "lib/gobject_ptr.hh"
#include "update/json.hh"
#include "update/version.hh"

namespace update {

namespace {

// The pointer leads into the given object and is valid only as long as that object lives. A
// missing key and a value that is not text look the same to the caller.
const nlohmann::json* text_member(const nlohmann::json& object, const char* key) {
  if (!object.contains(key) || !object.at(key).is_string()) return nullptr;
  return &object.at(key);
}

// Written into a folder only this user can enter, under a name of our own, never one from the address.
error::Result<std::string> write_private(const std::string& kind, const http::Bytes& package) {
  lib::GErrorPtr failure;
  lib::GCharPtr folder(g_dir_make_tmp("lumisoria-update-XXXXXX", failure.out()));
  if (!folder) return error::from_glib(failure.get());
  const std::string path = std::string(folder.get()) + "/lumisoria." + kind;
  // O_EXCL and O_NOFOLLOW make the open fail if anything, even a link, already has this name; mode
  // 0600 keeps the file to its owner.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return error::Error("the package could not be written: " + std::string(std::strerror(errno)));
  std::size_t written = 0;
  // write may take only part of the buffer, so the loop continues from what was written; a call
  // interrupted by a signal is simply repeated.
  while (written < package.size()) {
    const ssize_t count = ::write(file, package.data() + written, package.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ::close(file);
      return error::Error("the package could not be written: " + std::string(std::strerror(errno)));
    }
    written += static_cast<std::size_t>(count);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(file) != 0) return error::Error("the package could not be written: " + std::string(std::strerror(errno)));
  return path;
}

void remove_private(const std::string& path) {
  g_remove(path.c_str());
  // The folder was made for this one file and can be removed only once it is empty, hence the file
  // goes first.
  lib::GCharPtr folder(g_path_get_dirname(path.c_str()));
  g_rmdir(folder.get());
}

}  // namespace

Target Target::of_build(std::string kind) {
  utsname names{};
  Target target;
  // The kernel's machine name, such as "x86_64" or "aarch64", becomes part of the manifest's
  // platform key.
  target.arch = ::uname(&names) == 0 ? names.machine : "x86_64";
  target.kind = std::move(kind);
  return target;
}

std::vector<std::string> PkexecInstaller::command(const std::string& path) const {
  // Absolute tool paths keep the search path out of what runs with administrator rights, and "--"
  // stops the package path from being read as an option.
  if (kind_ == "rpm") return {"pkexec", "/usr/bin/rpm", "--upgrade", "--", path};
  return {"pkexec", "/usr/bin/dpkg", "--install", "--", path};
}

error::Result<error::Done> PkexecInstaller::install(const std::string& path) {
  // An argument vector, never a shell.
  std::vector<std::string> words = command(path);
  std::vector<char*> argv;
  // argv borrows the buffers of words, so words must stay unchanged until the spawn has returned.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  lib::GErrorPtr failure;
  gchar* said = nullptr;
  int status = 0;
  const bool is_run =
      g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &said, &status, failure.out());
  // Takes ownership of the captured error output at once, so that it is freed on every return
  // below.
  lib::GCharPtr errors(said);
  if (!is_run) return error::from_glib(failure.get());
  if (g_spawn_check_wait_status(status, nullptr)) return error::Done{};
  // pkexec exits with 126 when the user dismisses the dialog and with 127 when authorisation is
  // not obtained.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    return error::Error("the administrator rights were not given");
  }
  std::string text = errors ? errors.get() : "";
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return error::Error("the package tool failed" + (text.empty() ? std::string() : ": " + text));
}

error::Result<std::optional<Update>> read_manifest(const std::string& text, const Target& target, const std::string& current_version) {
  const auto json = parse_strict(text);
  if (!json || !json->is_object()) return error::Error("the update manifest is not a JSON object without repeated keys");
  const nlohmann::json* version = text_member(*json, "version");
  if (!version) version = text_member(*json, "name");
  if (!version) return error::Error("the update manifest names no version");
  Update update;
  update.version = version->get<std::string>();
  // "v1.2.0" becomes "1.2.0", the form that verify later compares with the signed version.
  if (update.version.starts_with('v')) update.version.erase(0, 1);
  if (!numbers(update.version)) return error::Error("the update manifest's version has no numbers: " + update.version);
  // Decided before the package entry is looked at, so a manifest without a newer version needs no
  // entry for this platform. A current version without numbers also ends here, as is_newer is then
  // false.
  if (!is_newer(update.version, current_version)) return std::optional<Update>();
  // Without "platforms" the address and signature are read from the top level of the manifest.
  const nlohmann::json* entry = &*json;
  if (json->contains("platforms")) {
    const nlohmann::json& platforms = json->at("platforms");
    if (!platforms.is_object()) return error::Error("the update manifest's platforms are not an object");
    const std::string general = target.os + "-" + target.arch;
    const std::string own = general + "-" + target.kind;
    // For a deb build on x86_64, "linux-x86_64-deb" is preferred to "linux-x86_64". An own entry
    // that is present but not an object is an error and does not fall back to the general one.
    const std::string key = platforms.contains(own) ? own : general;
    if (!platforms.contains(key) || !platforms.at(key).is_object())
      return error::Error("the update manifest has no package for " + general);
    entry = &platforms.at(key);
  }
  const auto* url = text_member(*entry, "url");
  const auto* signature = text_member(*entry, "signature");
  if (!url || !signature) return error::Error("the update manifest gives no package address and signature");
  update.url = url->get<std::string>();
  update.signature = signature->get<std::string>();
  return std::optional<Update>(std::move(update));
}

error::Result<std::unique_ptr<Updater>> Updater::make(std::string endpoint, UpdaterParts parts) {
  if (!parts.client) return error::Error("no HTTP client");
  // Tested here as well as in each request, so a wrong endpoint shows when the updater is made. A
  // missing installer is accepted until install is called.
  if (!parts.client->is_allowed(endpoint)) return error::Error("the update endpoint is not an https address");
  auto key = minisign::read_key(parts.settings.public_key);
  if (!key) return key.error();
  return std::unique_ptr<Updater>(new Updater(std::move(endpoint), std::move(parts), key.value()));
}

error::Result<std::optional<Update>> Updater::check() const {
  auto answer = parts_.client->get(endpoint_, http::Limits{});
  if (!answer) return answer.error();
  const long status = answer.value().status;
  // 204 means no content: there is no update, and no manifest to read.
  if (status == 204) return std::optional<Update>();
  if (status < 200 || status > 299) return error::Error("the update endpoint answered with status " + std::to_string(status));
  const auto& body = answer.value().body;
  auto update = read_manifest(std::string(body.begin(), body.end()), parts_.target, parts_.current_version);
  if (!update) return update.error();
  // The address comes from the manifest, so it is held to the same rule as the endpoint before the
  // update is offered.
  if (update.value() && !parts_.client->is_allowed(update.value()->url)) {
    return error::Error("the package address is not an https address: " + update.value()->url);
  }
  return update;
}

error::Result<error::Done> Updater::verify(const Update& update, const http::Bytes& package) const {
  auto comment = minisign::verify(package, update.signature, key_);
  if (!comment) return comment.error();
  if (!parts_.settings.require_signed_version) return error::Done{};
  // The signed version, not the manifest's word, keeps an older signed package from passing as new.
  const std::string signed_for = minisign::signed_version(comment.value());
  if (signed_for.empty()) return error::Error("the signature does not name its version");
  // Compared as exact text, not as numbers.
  if (signed_for != update.version) return error::Error("the signature is for version " + signed_for + ", not " + update.version);
  if (!is_newer(signed_for, parts_.current_version)) return error::Error("the signed version " + signed_for + " is not newer");
  return error::Done{};
}

error::Result<http::Bytes> Updater::download(const Update& update, const http::Piece& piece) const {
  http::Limits limits;
  // A large package on a slow line may take long, so there is no overall time limit; a minute of
  // stalling ends the transfer instead.
  limits.timeout_ms = 0;
  limits.stall_seconds = 60;
  limits.body = parts_.package_limit;
  auto answer = parts_.client->get(update.url, limits, piece);
  if (!answer) return answer.error();
  const long status = answer.value().status;
  if (status < 200 || status > 299) return error::Error("the package download answered with status " + std::to_string(status));
  if (auto checked = verify(update, answer.value().body); !checked) return checked.error();
  // Moved, since a copy of a large package would need its memory twice.
  return std::move(answer.value().body);
}

error::Result<error::Done> Updater::install(const Update& update, const http::Bytes& package) const {
  if (auto checked = verify(update, package); !checked) return checked.error();
  if (!parts_.installer) return error::Error("no installer");
  auto path = write_private(parts_.target.kind, package);
  if (!path) return path.error();
  auto installed = parts_.installer->install(path.value());
  // Runs whether or not the installation succeeded; the installer must be done with the file when
  // it returns.
  remove_private(path.value());
  return installed;
}

}  // namespace update
