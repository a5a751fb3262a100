#pragma once
// Frame routines: C++20 coroutines resumed by the frame loop on the main thread.
//
//   engine::Routine Blink(Text* t) {
//     for (;;) { t->visible = !t->visible; co_await engine::Wait{0.5f}; }
//   }
//   auto handle = component->StartRoutine(Blink(text));   // first step runs here
//
// A routine waits for the next frame, for seconds of game time, for another routine to end, for an
// asynchronous operation, or until a condition holds. It stops when it returns, when stopped by its
// handle, or when the component that owns it is destroyed.
#include <coroutine>
#include <utility>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"

namespace engine {

class Component;

// Names one running routine; stale handles (finished or stopped routines) are harmless.
struct RoutineHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return slot != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine {
 public:
  struct promise_type {
    uint32_t slot = 0;
    uint32_t generation = 0;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  explicit operator bool() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, {}); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// State of an asynchronous engine operation (a scene load, for example).
class AsyncOperationState {
 public:
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  void SetProgress(float p) { progress_ = p; }
  // Marks the operation finished and wakes the routines waiting for it (in this frame's resume pass).
  void Complete();
  void AddWaiter(uint32_t slot);

 private:
  bool done_ = false;
  float progress_ = 0;
  std::vector<RoutineHandle> waiters_;
};
using AsyncOperation = std::shared_ptr<AsyncOperationState>;

namespace routines {

// Starts a routine owned by a component; the first step runs inside this call.
RoutineHandle Start(Component* owner, Routine routine);
// Stops a routine; null or stale handles are ignored. A routine may stop itself.
void Stop(RoutineHandle handle);
void StopAllOwnedBy(ObjectId owner);
bool IsRunning(RoutineHandle handle);
// Marks the start of a frame: waits made from here on are due in a later frame at the earliest.
void BeginFrame();
// Resumes what is due this frame; called once per frame by the frame loop, after BeginFrame.
void ResumeDue();
size_t RunningCount();

// Used by the awaiters below; not meant for callers.
void WaitUntilTime(uint32_t slot, double gameTime);
void WaitPredicate(uint32_t slot, std::function<bool()> predicate);
bool WaitForRoutine(uint32_t slot, RoutineHandle other);  // false when `other` is not running
RoutineHandle StartNested(uint32_t parentSlot, Routine routine);
RoutineHandle CurrentHandle(uint32_t slot);
void MakeReady(RoutineHandle who);

}  // namespace routines

namespace routines::detail {
// Routines waiting for the next frame; inline so the most common wait costs one push_back.
inline std::vector<RoutineHandle>& NextFrameList() {
  static auto* list = new std::vector<RoutineHandle>;
  return *list;
}
}  // namespace routines::detail

// co_await NextFrame{}: resume on the next frame, wherever in this frame (or between frames) the
// wait is made.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { routines::detail::NextFrameList().push_back({h.promise().slot, h.promise().generation}); }
  void await_resume() const noexcept {}
};

// co_await Wait{s}: resume on the first frame at least s seconds of game time later,
// and never in the frame the wait was made in, so even 0 seconds waits for the next frame. One
// object may be awaited many times.
struct Wait {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await WaitUntil{pred}: checked once per frame from the next frame on.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) { routines::WaitPredicate(h.promise().slot, std::move(predicate)); }
  void await_resume() const noexcept {}
};

// co_await handle: resume when that routine has ended (returned or stopped).
struct RoutineAwaiter {
  RoutineHandle other;
  bool await_ready() const { return !routines::IsRunning(other); }
  bool await_suspend(Routine::Handle h) const { return routines::WaitForRoutine(h.promise().slot, other); }
  void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle handle) { return {handle}; }

// co_await SomeRoutine(): run it as a nested routine on the same owner and wait for it to end.
// Stopping the awaiting routine stops the nested one too (and what that one awaits, and so on);
// a routine awaited by its handle is not nested and runs on.
struct NestedRoutineAwaiter {
  Routine routine;
  RoutineHandle started;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) {
    started = routines::StartNested(h.promise().slot, std::move(routine));
    return routines::WaitForRoutine(h.promise().slot, started);
  }
  void await_resume() const noexcept {}
};
inline NestedRoutineAwaiter operator co_await(Routine&& routine) { return {std::move(routine), {}}; }

// co_await operation: resume once the operation has completed.
struct AsyncOperationAwaiter {
  AsyncOperation op;
  bool await_ready() const { return !op || op->isDone(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline AsyncOperationAwaiter operator co_await(AsyncOperation op) { return {std::move(op)}; }

}  // namespace engine
