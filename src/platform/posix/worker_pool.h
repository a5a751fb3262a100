#pragma once
// Worker threads that start on demand: work that finds every worker busy gets a new one, up to a
// cap; beyond it work queues, taken in the order it came. A pool lives for the process (create it
// with new and never delete it) and its threads are never joined, so work still blocked at exit
// holds nothing up.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class WorkerPool {
 public:
  explicit WorkerPool(size_t maxWorkers) : maxWorkers_(maxWorkers) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Enqueue(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
      if (idle_ < queue_.size() && workers_ < maxWorkers_) {
        ++workers_;
        std::thread([this] { Serve(); }).detach();
      }
    }
    wake_.notify_one();
  }

  size_t workers() {
    std::lock_guard lock(mutex_);
    return workers_;
  }
  size_t completed() const { return completed_.load(); }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [&] { return !queue_.empty(); });
      --idle_;
      std::function<void()> work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
      completed_.fetch_add(1);
      // Whatever the work captured (a socket, a result slot, a body) is released here, not when
      // the next work replaces it.
      work = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  size_t workers_ = 0;
  size_t idle_ = 0;
  std::atomic<size_t> completed_{0};
  const size_t maxWorkers_;
};

}  // namespace platform
