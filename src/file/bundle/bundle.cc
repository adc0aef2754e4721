/*
 * Lists, creates and tidies bundle folders on disk and answers the page in JSON. Each command
 * turns the page's path into a native one, resolves it with io::target and then works on the
 * folder; bundle_of joins the choice of text file with the sorted asset list, and three of the
 * four commands build on it. Assets travel as paths relative to the bundle, beginning with
 * "assets/", so what a listing sends out can come back as the keep list of remove_assets. No state
 * is held between calls: the folder is read anew each time.
 */
#include "file/bundle/bundle.hh"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file/io/inside.hh"
#include "file/io/stamp.hh"
#include "file/io/write.hh"
#include "lib/bridge/dispatcher.hh"
#include "lib/page_path.hh"
#include "words/words.hh"

namespace file::bundle {

namespace {

namespace fs = std::filesystem;
using io::FileError;
using io::FileResult;
using lib::bridge::Args;
using lib::bridge::Failure;
using lib::bridge::Json;
using lib::bridge::Outcome;

Outcome failed(const FileError& failure) { return Failure{failure.json()}; }

// The filesystem library's system errors carry errno numbers on POSIX, so the code's value can be
// passed on as one.
FileError from_code(const std::error_code& code) { return FileError::from_errno(code.value()); }

// The canonical form of a folder, or the path itself when it cannot be resolved.
fs::path canonical_or_same(const fs::path& folder) {
  std::error_code failure;
  fs::path canonical = fs::canonical(folder, failure);
  return failure ? folder : canonical;
}

// The names of a folder in listing order; the error number when it cannot be listed.
FileResult<std::vector<std::string>> names_in(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return FileError::from_errno(errno);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    // The name is copied because a later readdir may overwrite the entry it points into.
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

enum class Kind { none, file, folder };

// What an entry is for listing: a linked folder is never entered, and a link counts as a file
// only when it leads to a regular file inside `inside`.
Kind kind_of(const std::string& path, const fs::path& inside) {
  // lstat describes the entry itself, so a link to a folder is not taken for a folder here. Only a
  // link goes on to stat, which follows it; a dangling link fails there and counts as none.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return Kind::none;
  if (S_ISDIR(status.st_mode)) return Kind::folder;
  if (S_ISREG(status.st_mode)) return Kind::file;
  if (!S_ISLNK(status.st_mode) || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return Kind::none;
  std::error_code failure;
  // Resolving the whole chain of links gives the real place of the file, which is what has to lie
  // in `inside`; the link's own path would say nothing about that.
  const fs::path led = fs::canonical(path, failure);
  return !failure && io::lies_in(led, inside) ? Kind::file : Kind::none;
}

// Walks the tree depth first, building two paths side by side: `path` to reach the entry on disk
// and `relative` to report it. `inside` stays the resolved top folder at every level, so a link
// deep down may lead anywhere within the whole tree.
void collect_below(const std::string& folder, const std::string& prefix, std::vector<std::string>& list, const fs::path& inside,
                   int depth) {
  const auto names = names_in(folder);
  // A folder that cannot be listed adds nothing and raises no error, so a missing `assets` folder
  // simply gives an empty list.
  if (!names) return;
  for (const auto& name : names.value()) {
    if (name.starts_with('.')) continue;
    const std::string path = folder + "/" + name;
    const std::string relative = prefix + "/" + name;
    switch (kind_of(path, inside)) {
      case Kind::folder:
        // The top folder is read at depth 0. A folder found at depth 15 is still read, at depth
        // 16; one found at depth 16 is skipped.
        if (depth < deepest) collect_below(path, relative, list, inside, depth + 1);
        break;
      case Kind::file: list.push_back(relative); break;
      case Kind::none: break;
    }
  }
}

std::string as_folder(std::string path) {
  if (!path.ends_with('/')) path += '/';
  return path;
}

std::string joined(const std::string& folder, const std::string& name) {
  // Both "/b" and "/b/" joined with "text.md" give "/b/text.md".
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string no_bundle() { return words::say_with("messages.problems.notBundle"); }

// The native path of a path the page sent; only absolute plain paths pass.
FileResult<std::string> native(const std::string& text) {
  auto path = lib::path::of_page(text);
  if (!path) return FileError::io(path.error().message);
  return path.value();
}

FileResult<error::Done> make_folders(const std::string& folder) {
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) return from_code(failure);
  return error::Done{};
}

std::vector<std::string> sorted_assets(const std::string& folder) {
  std::vector<std::string> assets;
  // The prefix makes each path relative to the folder that holds `assets`: "a/x.png" below it is
  // listed as "assets/a/x.png".
  collect_assets(folder, "assets", assets);
  std::sort(assets.begin(), assets.end());
  return assets;
}

}  // namespace

Json Bundle::json() const {
  Json listed = Json::array();
  for (const auto& asset : assets) listed.push_back(lib::path::to_page(asset));
  return Json{{"root", lib::path::to_page(root)}, {"text", lib::path::to_page(text)}, {"assets", std::move(listed)}};
}

// Compares the first five characters without regard to case, but only the exact name "text.md"
// wins at once. Otherwise the shortest name is kept, and the first one listed on a tie: "Text.md"
// (7 characters) beats "text.markdown" (13). The fallback "text.md" is returned even if no such
// file exists, so callers that need the file must check for it.
FileResult<std::string> text_name(const std::string& folder) {
  const auto names = names_in(folder);
  if (!names) return names.error();
  const fs::path inside = canonical_or_same(folder);
  std::optional<std::string> best;
  for (const auto& name : names.value()) {
    if (name.size() <= 4) continue;
    std::string lower = name.substr(0, 5);
    // tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII; hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != "text." || kind_of(joined(folder, name), inside) != Kind::file) continue;
    if (name == "text.md") return name;
    if (!best || name.size() < best->size()) best = name;
  }
  return best.value_or("text.md");
}

void collect_assets(const std::string& folder, const std::string& prefix, std::vector<std::string>& list) {
  collect_below(folder, prefix, list, canonical_or_same(folder), 0);
}

FileResult<Bundle> bundle_of(const std::string& folder) {
  auto text = text_name(folder);
  if (!text) return text.error();
  return Bundle{as_folder(folder), std::move(text.value()), sorted_assets(joined(folder, "assets"))};
}

Outcome bundle_files(const Args& args) {
  const auto path = native(args.required<std::string>("path"));
  if (!path) return failed(path.error());
  const auto bundle = bundle_of(io::target(path.value()));
  if (!bundle) return failed(bundle.error());
  struct stat status {};
  // The root already ends in "/", so the name can be appended directly. The check is needed
  // because text_name answers "text.md" for a folder without any text file.
  const std::string text = bundle.value().root + bundle.value().text;
  if (::stat(text.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return failed(FileError::io(no_bundle()));
  return bundle.value().json();
}

Outcome make_bundle(const Args& args) {
  const auto path = native(args.required<std::string>("path"));
  if (!path) return failed(path.error());
  const auto info = args.required<std::string>("info");
  const std::string target = io::target(path.value());
  // Creating `assets` also creates the missing folders above it, the bundle folder included;
  // folders already there are no failure.
  if (auto made = make_folders(joined(target, "assets")); !made) return failed(made.error());
  // Another program's "info.json" stays as that program wrote it.
  struct stat status {};
  const std::string info_path = joined(target, "info.json");
  // lstat also finds a link that leads nowhere, so such an "info.json" counts as present and is
  // left alone.
  if (::lstat(info_path.c_str(), &status) != 0) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(info.data()), info.size());
    if (auto written = io::write::write_atomic(info_path, bytes); !written) return failed(written.error());
  }
  // A bundle just made has no text file yet; its listing then names "text.md" all the same.
  const auto bundle = bundle_of(target);
  if (!bundle) return failed(bundle.error());
  return bundle.value().json();
}

Outcome remove_assets(const Args& args) {
  const auto path = native(args.required<std::string>("path"));
  if (!path) return failed(path.error());
  std::vector<std::string> keep;
  for (const auto& each : args.required<std::vector<std::string>>("keep")) keep.push_back(lib::path::from_page(each));
  // binary_search below relies on this order, which is the same byte-wise string comparison it
  // uses itself.
  std::sort(keep.begin(), keep.end());
  const std::string target = io::target(path.value());
  const auto bundle = bundle_of(target);
  if (!bundle) return failed(bundle.error());
  const fs::path assets = fs::path(target) / "assets";
  std::error_code failure;
  const fs::path inside = fs::canonical(assets, failure);
  // Without an `assets` folder there is nothing to remove, which is a success.
  if (failure) return Outcome::none();
  for (const auto& asset : bundle.value().assets) {
    if (std::binary_search(keep.begin(), keep.end(), asset)) continue;
    const fs::path file = fs::path(target) / asset;
    // Only a regular file that really lies in this bundle's assets is ever removed.
    struct stat status {};
    // Links are listed as assets when they lead to a file inside, but lstat shows them as links
    // here, so they stay.
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    const fs::path canonical = fs::canonical(file, failure);
    if (failure || !io::lies_in(canonical, inside) || canonical == inside) continue;
    // The first file that cannot be removed ends the command; those removed before it stay
    // removed.
    if (::unlink(file.c_str()) != 0) return failed(FileError::from_errno(errno));
    // Climbs from the file's folder towards `assets`, which itself is never removed. rmdir refuses
    // a folder that still holds something, and that ends the climb: after "assets/a/b/x.png" goes,
    // "assets/a/b" is tried, then "assets/a".
    for (fs::path folder = file.parent_path(); folder != assets && io::lies_in(folder, assets); folder = folder.parent_path()) {
      if (::rmdir(folder.c_str()) != 0) break;
    }
  }
  return Outcome::none();
}

Outcome assets_beside(const Args& args) {
  const auto path = native(args.required<std::string>("path"));
  if (!path) return failed(path.error());
  const bool make = args.required<bool>("make");
  // For a document at "/d/Note.md" this is "/d/assets". Unless `make` is set the folder may be
  // missing, and the answer is then an empty array.
  const std::string folder = (fs::path(io::target(path.value())).parent_path() / "assets").string();
  if (make) {
    if (auto made = make_folders(folder); !made) return failed(made.error());
  }
  Json listed = Json::array();
  for (const auto& asset : sorted_assets(folder)) listed.push_back(lib::path::to_page(asset));
  return listed;
}

void register_commands(lib::bridge::Dispatcher& dispatcher) {
  using lib::bridge::Call;
  dispatcher.add_async("bundle_files", [](Call& call) { return bundle_files(call.args); });
  dispatcher.add_async("make_bundle", [](Call& call) { return make_bundle(call.args); });
  dispatcher.add_async("remove_assets", [](Call& call) { return remove_assets(call.args); });
  dispatcher.add_async("assets_beside", [](Call& call) { return assets_beside(call.args); });
}

}  // namespace file::bundle
