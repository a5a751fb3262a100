#include "engine/main_thread.h"

#include <mutex>
#include <thread>
#include <vector>

#include "engine/contain.h"

namespace engine::MainThread {
namespace {
struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> items;
  std::thread::id owner = std::this_thread::get_id();
};
Queue& Q() {
  static auto* q = new Queue;
  return *q;
}
}  // namespace

void Post(std::function<void()> work) {
  std::lock_guard lock(Q().mutex);
  Q().items.push_back(std::move(work));
}

void Drain() {
  auto& q = Q();
  // Taken out of the queue before any of it runs: an item that fails is not run again, and work
  // posted while the batch runs waits for the next drain.
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(q.mutex);
    if (q.items.empty()) return;
    batch.swap(q.items);
  }
  for (auto& work : batch) Contain("Main-thread work", work);
}

bool IsMainThread() { return std::this_thread::get_id() == Q().owner; }
void BindToCurrentThread() { Q().owner = std::this_thread::get_id(); }
}  // namespace engine::MainThread
