/*
 * Turns inotify events into one settled notice for a document or a set of pictures. Each watch
 * resolves its paths to folders, adds those to one inotify queue, and starts a detached thread
 * that runs `settle` over that queue. A `Match` decides which items an event touches, and a
 * `Report` sends them once the burst is quiet. The `Watch` handle and its thread share one
 * `Running`: dropping the handle signals the thread without waiting for it, so a send already
 * under way can still finish afterwards.
 */
#include "file/watch/watch.hh"

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "file/bundle/bundle.hh"
#include "lib/gobject_ptr.hh"
#include "lib/page_path.hh"

namespace file::watch {

namespace fs = std::filesystem;
using lib::bridge::Json;

// What a watch waits on: its inotify queue and the notice that it was dropped. Shared by the
// watch and its thread, so the descriptors stay open until the thread has seen the notice.
struct Watch::Running {
  int queue = -1;
  int stop = -1;
  // Neither call throws: a failed one leaves -1, which the makers check before use. The queue is
  // non-blocking so that draining it ends instead of hanging.
  Running() : queue(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Running() {
    if (queue >= 0) ::close(queue);
    if (stop >= 0) ::close(stop);
  }
  // A copy would close the same descriptors twice.
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

namespace {

// Everything but the access kinds (opened, read, closed): a write arrives as modifications.
constexpr std::uint32_t changes = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR;

// What an event in a watched folder changed: the items to report for it, if any.
using Match = std::function<void(int folder, const std::string& name, std::set<std::string>& changed)>;

// `g_utf8_strdown` needs valid UTF-8, and a file name may hold any bytes, so the name is repaired
// first.
std::string lowered(const std::string& name) {
  lib::GCharPtr valid(g_utf8_make_valid(name.data(), static_cast<gssize>(name.size())));
  lib::GCharPtr lower(g_utf8_strdown(valid.get(), -1));
  return lower.get();
}

// Reads what the queue holds, adding what it changed; whether anything was added.
bool take_events(int queue, const Match& match, std::set<std::string>& changed) {
  // Events are read in place through a cast pointer, hence the alignment. The kernel returns whole
  // events only, so the walk below never meets half of one.
  alignas(inotify_event) char buffer[16384];
  const std::size_t before = changed.size();
  bool overflow = false;
  for (;;) {
    const ssize_t count = ::read(queue, buffer, sizeof buffer);
    if (count <= 0) break;
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Advances before the tests, so that `continue` cannot stay on the same event. `len` counts
      // the name with its padding: a 16-byte header and a name padded to 16 bytes move `at` by 32.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) overflow = true;
      // An event without a name concerns the folder itself. The overflow event has none either, so
      // it is only noted above and handled after the drain.
      if ((event->mask & changes) == 0 || event->len == 0) continue;
      match(event->wd, event->name, changed);
    }
  }
  // Lost events may have named anything watched.
  if (overflow) match(-1, {}, changed);
  return changed.size() > before;
}

// The changes of a watch's inotify queue, until the watch is dropped.
class Inotify : public Source {
public:
  Inotify(std::shared_ptr<Watch::Running> running, Match match) : running_(std::move(running)), match_(std::move(match)) {}

  Woken wait(std::optional<std::chrono::milliseconds> timeout, std::set<std::string>& changed) override {
    for (;;) {
      pollfd waits[2] = {{running_->queue, POLLIN, 0}, {running_->stop, POLLIN, 0}};
      const int ready = ::poll(waits, 2, timeout ? static_cast<int>(timeout->count()) : -1);
      if (ready < 0 && errno == EINTR) continue;
      // The stop notice is looked at before the queue, so a dropped watch ends even when changes
      // are waiting.
      if (ready < 0 || waits[1].revents != 0) return Woken::stop;
      if ((waits[0].revents & POLLIN) != 0) return take_events(running_->queue, match_, changed) ? Woken::changes : Woken::time;
      // Such a condition would persist, and polling again would return at once, over and over.
      if ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return Woken::stop;
      return Woken::time;
    }
  }

private:
  std::shared_ptr<Watch::Running> running_;
  Match match_;
};

// Takes everything by value, because the thread outlives the call that started it.
void run(std::shared_ptr<Watch::Running> running, Match match, Report report) {
  Inotify source(std::move(running), std::move(match));
  settle(source, std::chrono::steady_clock::now, report);
}

std::unique_ptr<Watch> started(std::shared_ptr<Watch::Running> running, std::string path, Match match, Report report) {
  try {
    // The thread gets its own copy of `running`. Once it is detached, the eventfd is the only way
    // to end it.
    std::thread(run, running, std::move(match), std::move(report)).detach();
  } catch (const std::system_error&) {
    return nullptr;
  }
  return std::make_unique<Watch>(std::move(running), std::move(path));
}

}  // namespace

Watch::Watch(std::shared_ptr<Running> running, std::string path) : running_(std::move(running)), path_(std::move(path)) {}

Watch::~Watch() {
  const std::uint64_t one = 1;
  // Nothing reads the counter back, so the descriptor stays readable and the thread finds the
  // notice whenever it next polls. Whichever side lets go of `running_` last closes the
  // descriptors.
  [[maybe_unused]] const auto wrote = ::write(running_->stop, &one, sizeof one);
}

std::optional<Place> place(const std::string& path) {
  std::error_code failure;
  // Links are followed, since changes show in the real file's folder: /a/note.md linking to
  // /b/real.md gives /b and real.md.
  const fs::path canonical = fs::canonical(path, failure);
  if (failure) return std::nullopt;
  if (fs::is_directory(canonical, failure)) {
    const auto text = bundle::text_name(canonical.string());
    if (!text) return std::nullopt;
    return Place{canonical.string(), text.value()};
  }
  if (!canonical.has_parent_path() || !canonical.has_filename()) return std::nullopt;
  return Place{canonical.parent_path().string(), canonical.filename().string()};
}

// "Readme.MD" matches "README.md", as both become "readme.md". An empty file name matches nothing.
bool is_named(const std::string& file_name, const std::string& name) {
  if (file_name.empty()) return false;
  return lowered(file_name) == lowered(name);
}

std::unique_ptr<Watch> watch(const std::string& path, Send send) {
  const auto found = place(lib::path::from_page(path));
  if (!found) return nullptr;
  auto running = std::make_shared<Watch::Running>();
  if (running->queue < 0 || running->stop < 0) return nullptr;
  if (::inotify_add_watch(running->queue, found->folder.c_str(), changes) < 0) return nullptr;
  // Inserts the path as the page gave it, not the resolved one, so the page recognises it. An
  // empty name stands for lost events and counts as a change.
  Match match = [name = found->name, path](int, const std::string& changed_name, std::set<std::string>& changed) {
    if (changed_name.empty() || is_named(changed_name, name)) changed.insert(path);
  };
  Report report = [send = std::move(send), path](const std::set<std::string>&) { send("file-changed", Json(path)); };
  return started(std::move(running), path, std::move(match), std::move(report));
}

std::unique_ptr<Watch> watch_images(const std::vector<std::string>& paths, Send send) {
  struct Picture {
    std::string folder;
    std::string name;
    std::string path;
  };
  std::vector<Picture> pictures;
  std::set<std::string> folders;
  for (const auto& path : paths) {
    const fs::path native(lib::path::from_page(path));
    std::error_code failure;
    // Only the folder has to exist: a picture still missing is kept, and its creation is reported
    // later.
    const fs::path folder = fs::canonical(native.parent_path(), failure);
    if (failure || !native.has_filename()) continue;
    pictures.push_back({folder.string(), native.filename().string(), path});
    // Pictures in the same folder share one entry, and so one inotify watch.
    folders.insert(folder.string());
  }
  auto running = std::make_shared<Watch::Running>();
  if (running->queue < 0 || running->stop < 0) return nullptr;
  std::map<int, std::string> watched;
  for (const auto& folder : folders) {
    const int number = ::inotify_add_watch(running->queue, folder.c_str(), changes);
    // A folder that cannot be watched is left out, and the others still work.
    if (number >= 0) watched[number] = folder;
  }
  if (watched.empty()) return nullptr;
  // Folder and name must both match: with img/a.png and old/a.png, an event for a.png in img
  // reports only the first.
  Match match = [pictures = std::move(pictures), watched](int number, const std::string& name, std::set<std::string>& changed) {
    const auto folder = watched.find(number);
    for (const auto& picture : pictures) {
      // Without a name (lost events) every picture may have changed.
      if (name.empty() || (folder != watched.end() && folder->second == picture.folder && is_named(name, picture.name))) {
        changed.insert(picture.path);
      }
    }
  };
  Report report = [send = std::move(send)](const std::set<std::string>& changed) {
    send("images-changed", Json(std::vector<std::string>(changed.begin(), changed.end())));
  };
  // No single path belongs to this watch, so its `path()` is empty.
  return started(std::move(running), {}, std::move(match), std::move(report));
}

}  // namespace file::watch
