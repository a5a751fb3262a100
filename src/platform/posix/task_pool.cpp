// The task pool on the process's worker pool for blocking calls. A task that finds every worker
// busy (a host-name lookup may block far longer than anyone waits for it) gets a new one, up to a
// small cap; beyond it tasks queue. Its own pool, not the file writers': a lookup blocked for
// seconds must not hold up a bundle's write, nor a burst of writes a time query.
#include "platform/posix/worker_pool.h"
#include "platform/tasks.h"

namespace platform::tasks {
namespace {

constexpr size_t kMaxWorkers = 4;

WorkerPool& P() {
  static auto* pool = new WorkerPool(kMaxWorkers);
  return *pool;
}

}  // namespace

namespace detail {
void Enqueue(std::function<void()> work) { P().Enqueue(std::move(work)); }
}  // namespace detail

size_t WorkerCount() { return P().workers(); }

size_t CompletedCount() { return P().completed(); }

}  // namespace platform::tasks
