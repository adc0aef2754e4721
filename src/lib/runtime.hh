// The asynchronous runtime: worker threads for asynchronous commands and a blocking pool for
// work that waits (file and network calls, sleeps).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace lib {

/// Up to a fixed number of threads taking tasks from one queue; a thread starts only when a task
/// finds none waiting, so an idle program holds no stacks or allocator arenas it never used.
class ThreadPool {
public:
  explicit ThreadPool(unsigned threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  /// Queues a task; it runs on one of the pool's threads.
  void post(std::function<void()> task);

  /// How many threads have started so far.
  std::size_t started();
  /// How many started threads wait for a task.
  std::size_t waiting();

private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  unsigned most_;
  unsigned waiting_ = 0;
  std::vector<std::thread> threads_;
};

/// The process's runtime: tasks on the workers, blocking work on its own larger pool.
class Runtime {
public:
  Runtime();

  /// The runtime of the process.
  static Runtime& instance();

  /// Runs a task on a worker without waiting for it.
  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
  /// Runs blocking work on the blocking pool without waiting for it.
  void spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }

  /// Runs a task on the blocking pool and waits for its result (from a plain thread).
  template <typename T>
  T block_on(std::function<T()> task) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    spawn_blocking([promise, task = std::move(task)] {
      try {
        if constexpr (std::is_void_v<T>) {
          task();
          promise->set_value();
        } else {
          promise->set_value(task());
        }
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    return future.get();
  }

private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

}  // namespace lib
