#pragma once
// Work posted from other threads (SDK callbacks, task results) runs on the frame thread, in the
// order posted, when the frame loop drains the queue at the start of each frame.
#include <functional>

namespace engine::MainThread {
void Post(std::function<void()> work);
// Runs everything posted so far; the frame loop calls it.
void Drain();
bool IsMainThread();
// Records the calling thread as the frame thread.
void BindToCurrentThread();
}  // namespace engine::MainThread
