#include "engine/main_thread.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine::MainThread {
namespace {
struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> items, running;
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
  {
    std::lock_guard lock(q.mutex);
    if (q.items.empty()) return;
    q.running.swap(q.items);
  }
  for (auto& work : q.running) work();
  q.running.clear();
}

bool IsMainThread() { return std::this_thread::get_id() == Q().owner; }
void BindToCurrentThread() { Q().owner = std::this_thread::get_id(); }
}  // namespace engine::MainThread
