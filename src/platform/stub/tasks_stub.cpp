// Worker threads on a platform without them: work handed to the pool is dropped, so its task never
// completes and a frame routine's WaitFor runs out, as for a worker that hangs. Nothing runs on
// the frame thread instead, where a blocking call would stall every frame.
//
// What a real backend must do: platform/posix/task_pool.cpp and worker_pool.h are the worked
// example (std::thread is there on every platform the host is built for). Enqueue never blocks
// the caller; a task that finds every worker busy gets a new one, up to a small cap, beyond which
// tasks queue; the pool is its own, so a lookup blocked for seconds holds up no file write.
#include "platform/stub/not_available.h"
#include "platform/tasks.h"

namespace platform::tasks {

namespace {
constexpr const char* kFacility = "tasks";
}

void detail::Enqueue(std::function<void()>) { stub::NotAvailable(kFacility, "Enqueue"); }

size_t WorkerCount() {
  stub::NotAvailable(kFacility, "WorkerCount");
  return 0;
}

size_t CompletedCount() {
  stub::NotAvailable(kFacility, "CompletedCount");
  return 0;
}

}  // namespace platform::tasks
