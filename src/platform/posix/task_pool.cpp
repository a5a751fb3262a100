// The task pool on standard threads. Threads start on demand: a task that finds every worker busy
// (a host-name lookup may block far longer than anyone waits for it) gets a new one, up to a small
// cap; beyond it tasks queue. The pool lives for the process and its threads are never joined, so
// a lookup still blocked at exit holds nothing up.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/tasks.h"

namespace platform::tasks {
namespace {

constexpr size_t kMaxWorkers = 4;

struct Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  size_t workers = 0;
  size_t idle = 0;
  std::atomic<size_t> completed{0};
};

Pool& P() {
  static auto* pool = new Pool;
  return *pool;
}

void WorkerLoop() {
  Pool& pool = P();
  std::unique_lock lock(pool.mutex);
  for (;;) {
    ++pool.idle;
    pool.wake.wait(lock, [&] { return !pool.queue.empty(); });
    --pool.idle;
    std::function<void()> work = std::move(pool.queue.front());
    pool.queue.pop_front();
    lock.unlock();
    work();
    pool.completed.fetch_add(1);
    // Whatever the task captured (a socket, a result slot) is released here, not when the next
    // task replaces it.
    work = nullptr;
    lock.lock();
  }
}

}  // namespace

namespace detail {
void Enqueue(std::function<void()> work) {
  Pool& pool = P();
  std::lock_guard lock(pool.mutex);
  pool.queue.push_back(std::move(work));
  if (pool.idle < pool.queue.size() && pool.workers < kMaxWorkers) {
    ++pool.workers;
    std::thread(WorkerLoop).detach();
  }
  pool.wake.notify_one();
}
}  // namespace detail

size_t WorkerCount() {
  std::lock_guard lock(P().mutex);
  return P().workers;
}

size_t CompletedCount() { return P().completed.load(); }

}  // namespace platform::tasks
