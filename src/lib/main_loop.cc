/*
 * Passes work from any thread to the default main context and keeps a record of what has not
 * finished yet. Each post becomes an idle source that runs once; destroying the source removes the
 * record, calls the dropped callback if there is one, and frees the entry. Closing refuses later
 * posts and releases whoever waits on the recorded ones.
 */
#include "lib/main_loop.hh"

#include <cstdio>
#include <exception>
#include <mutex>
#include <set>

#include <glib.h>

namespace lib {

namespace {

// Set during static initialisation, so the thread that loads the program counts as the main one.
GThread* main_thread = g_thread_self();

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

bool is_main_thread() { return g_thread_self() == main_thread; }

bool post_to_main_loop(std::function<void()> work, std::function<void()> dropped) {
  auto* posted = new Posted{std::move(work), std::move(dropped)};
  {
    std::lock_guard lock(mutex);
    if (closed) {
      delete posted;
      return false;
    }
    // Recorded before the source is added, since the main thread may run and free the entry before
    // g_idle_add_full returns.
    pending.insert(posted);
  }
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* each = static_cast<Posted*>(data);
        run_guarded(each->run);
        return G_SOURCE_REMOVE;
      },
      posted,
      [](gpointer data) {
        auto* each = static_cast<Posted*>(data);
        forget(each);
        if (each->dropped) each->dropped();
        delete each;
      });
  return true;
}

// The refusal is not reported here: once the loop is closed, the work is discarded.
void post_to_main_loop(std::function<void()> work) { post_to_main_loop(std::move(work), nullptr); }

void close_main_loop() {
  std::set<Posted*> left;
  {
    std::lock_guard lock(mutex);
    closed = true;
    // The set is emptied under the lock but the callbacks run outside it, so one that posts again
    // is refused instead of deadlocking.
    left.swap(pending);
  }
  // Their sources stay in the default context, which is never run again; release the waiters.
  for (Posted* each : left) {
    if (each->dropped) each->dropped();
  }
}

void run_guarded(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "lumisoria: a task failed: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "lumisoria: a task failed\n");
  }
}

void on_main_loop(std::function<void()> work) {
  if (is_main_thread()) {
    // Runs unguarded, so an exception here reaches the caller; posted work has its exceptions
    // logged instead.
    work();
    return;
  }
  post_to_main_loop(std::move(work));
}

}  // namespace lib
