#pragma once
// A small pool of worker threads for blocking calls (host-name lookups, datagram send and
// receive), and a frame-routine wait for their results that never blocks the frame thread.
//
//   auto lookup = platform::tasks::Run([host] { return platform::net::Resolve(host); });
//   if (!co_await platform::tasks::WaitFor(lookup, 3000)) { ... ran out; the lookup runs on ... }
//   use(lookup.result());                        // back on the frame thread, in the routine
//
// The worker and the waiter share the result slot: a wait that runs out only drops its share, so
// a worker that finishes later writes into a slot that is still alive and is freed with the last
// share. The time limit is measured on the engine's unscaled clock, checked once per frame, so a
// manual frame clock steps it.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/routine.h"
#include "engine/time.h"

namespace platform::tasks {

namespace detail {
template <class T>
struct Slot {
  std::atomic<bool> done{false};
  std::optional<T> value;
  std::exception_ptr error;
};
// Runs `work` on a worker thread; the pool grows to a few threads when all are busy.
void Enqueue(std::function<void()> work);
}  // namespace detail

// The result of one function run on a worker.
template <class T>
class Task {
 public:
  Task() = default;
  explicit Task(std::shared_ptr<detail::Slot<T>> slot) : slot_(std::move(slot)) {}
  bool isDone() const { return slot_ && slot_->done.load(std::memory_order_acquire); }
  // Only once isDone(); rethrows what the function threw.
  T& result() {
    if (slot_->error) std::rethrow_exception(slot_->error);
    return *slot_->value;
  }

 private:
  std::shared_ptr<detail::Slot<T>> slot_;
};

template <class F>
auto Run(F function) -> Task<std::invoke_result_t<F&>> {
  using T = std::invoke_result_t<F&>;
  auto slot = std::make_shared<detail::Slot<T>>();
  detail::Enqueue([slot, function = std::move(function)]() mutable {
    try {
      slot->value.emplace(function());
    } catch (...) {
      slot->error = std::current_exception();
    }
    slot->done.store(true, std::memory_order_release);
  });
  return Task<T>(std::move(slot));
}

// co_await WaitFor(task, ms) inside a frame routine: true when the task completed within the limit.
template <class T>
struct TimedWait {
  Task<T> task;
  double deadline = 0;
  bool await_ready() const { return task.isDone(); }
  void await_suspend(engine::Routine::Handle h) const {
    engine::routines::WaitPredicate(h.promise().slot, [task = task, deadline = deadline] {
      return task.isDone() || engine::Time::unscaledTimeAsDouble() >= deadline;
    });
  }
  bool await_resume() const { return task.isDone(); }
};

template <class T>
TimedWait<T> WaitFor(const Task<T>& task, int timeoutMilliseconds) {
  return {task, engine::Time::unscaledTimeAsDouble() + timeoutMilliseconds / 1000.0};
}

// Worker threads started so far, and tasks finished so far (tests and benchmarks).
size_t WorkerCount();
size_t CompletedCount();

}  // namespace platform::tasks
