#include "lib/main_loop.hh"

#include <cstdio>
#include <exception>

#include <glib.h>

namespace lib {

namespace {

GThread* main_thread = g_thread_self();

}  // namespace

bool is_main_thread() { return g_thread_self() == main_thread; }

void post_to_main_loop(std::function<void()> work) {
  auto* held = new std::function<void()>(std::move(work));
  g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
    run_guarded(*static_cast<std::function<void()>*>(data));
    return G_SOURCE_REMOVE;
  }, held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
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
    work();
    return;
  }
  post_to_main_loop(std::move(work));
}

}  // namespace lib
