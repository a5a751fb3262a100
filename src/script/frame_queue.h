#pragma once
// Script work that comes back to the frame thread: what the script domain's frame context posts
// (await continuations, Task.Yield, async void bodies and their failures) runs from the frame
// loop's queue of posted work, at the start of the next frame, each item contained on its own.
#include "platform/script_runtime.h"

namespace script {

// Any thread: queues one work item of the frame context (a managed object the host API assembly
// runs with HostBridge.RunPosted).
void PostToFrame(platform::script::Object* work);
// Any thread (the runtime's finalizer thread, in practice): logs a task failure nobody observed.
void ReportUnobservedTask(platform::script::Object* exception);

}  // namespace script
