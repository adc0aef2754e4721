/*
 * Hands work to the default main context as a one-shot idle source and tracks it until that source
 * is destroyed. One mutex guards both the closed flag and the pending set, so a post is either
 * refused or found by closing. Normally the work runs first, then its dropped callback, then the
 * entry is freed.
 */
#include "lib/gtk_main.hh"

#include <mutex>
#include <set>

#include "lib/main_loop.hh"

namespace lib::gtk_main {

namespace {

struct Posted {
  std::function<void()> run;
  std::function<void()> dropped;
};

std::mutex mutex;
bool closed = false;
std::set<Posted*> pending;

void forget(Posted* posted) {
  std::lock_guard lock(mutex);
  pending.erase(posted);
}

}  // namespace

bool detail::is_main_thread() { return lib::is_main_thread(); }

// The dropped callback must hold a function, as it is called without a check; a refused post calls
// neither function.
bool detail::post(std::function<void()> run, std::function<void()> dropped) {
  auto* posted = new Posted{std::move(run), std::move(dropped)};
  {
    std::lock_guard lock(mutex);
    if (closed) {
      delete posted;
      return false;
    }
    pending.insert(posted);
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
    auto* each = static_cast<Posted*>(data);
    lib::run_guarded(each->run);
    return G_SOURCE_REMOVE;
  }, posted, [](gpointer data) {
    auto* each = static_cast<Posted*>(data);
    forget(each);
    each->dropped();
    delete each;
  });
  return true;
}

void close() {
  std::set<Posted*> left;
  {
    std::lock_guard lock(mutex);
    closed = true;
    left.swap(pending);
  }
  // Their sources stay in the default context, which is never run again; release the waiters.
  for (Posted* each : left) each->dropped();
}

}  // namespace lib::gtk_main
