#include "lib/runtime.hh"

#include <algorithm>

#include "lib/main_loop.hh"

namespace lib {

ThreadPool::ThreadPool(unsigned threads) : most_(std::max(1u, threads)) {}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void ThreadPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Each queued task needs a waiting thread of its own, as in a pool started whole.
    if (tasks_.size() > waiting_ && threads_.size() < most_) {
      threads_.emplace_back([this] { work(); });
      return;
    }
  }
  ready_.notify_one();
}

std::size_t ThreadPool::started() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

std::size_t ThreadPool::waiting() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void ThreadPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      --waiting_;
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    run_guarded(task);
  }
}

namespace {
unsigned worker_count() { return std::max(4u, std::thread::hardware_concurrency()); }
}  // namespace

// The blocking pool is large: its threads mostly wait on disks, the network or sleeps.
Runtime::Runtime() : workers_(worker_count()), blocking_(64) {}

Runtime& Runtime::instance() {
  // Never destroyed: worker threads may still run while static destructors do.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

}  // namespace lib
