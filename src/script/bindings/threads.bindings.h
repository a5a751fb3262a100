#pragma once
// Binding table: the frame thread's part of the script host. Script code runs on the frame thread;
// `await` comes back to it through the frame context of the host API assembly (FrameContext.cs),
// whose posts are the only host calls that any thread may make.
#include "script/binding.h"
#include "script/frame_queue.h"
#include "sched/coroutine_manager.h"

namespace script_bindings::threads {
using namespace script::binding;

// A null callback is refused at the call, where the script can see why, not when it would run.
inline void CallLaterOnFrame(Action callback) {
  if (!callback) throw std::invalid_argument("the callback is null");
  CoroutineManager::CallLater(std::move(callback));
}

inline constexpr auto table = std::make_tuple(
    Static<&script::PostToFrame, AnyThread>{"HostBridge", "PostToFrame", "work",
                                            "Queues a frame-context work item for the frame thread (any thread).", Wrapped, Internal},
    Static<&script::ReportUnobservedTask, AnyThread>{"HostBridge", "ReportUnobservedTask", "exception",
                                                     "Logs the failure of a task nobody awaited (any thread).", Wrapped, Internal},
    Static<&CallLaterOnFrame>{"CoroutineManager", "CallLaterOnFrame", "callback", "CallLater on the frame thread.", Wrapped, Internal});

}  // namespace script_bindings::threads
