#include "sched/coroutine_manager.h"

#include <algorithm>
#include <deque>

#include "engine/contain.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {

struct PauseEntry {
  ResLoadedHandler handler;
  bool removed = false;
};

struct State {
  engine::Ref<CoroutineManager> instance;
  engine::Wait waitSecondTime;  // the one wait every pass of the one-second loop reuses
  // Deques: appending during a walk keeps the entry being called in place, so no copy is needed.
  std::deque<Action> secondTimerAcitonList;
  std::deque<PauseEntry> pauseHandlerList;
  // Walks of pauseHandlerList under way. While one runs, a removed handler is only marked (it may
  // be the one running); marked entries are swept out when the last walk ends.
  int pauseWalks = 0;
  bool pauseRemovals = false;
};

State& S() {
  static auto* s = new State;
  return *s;
}

engine::Routine CallNextFrame(Action callback) {
  co_await engine::NextFrame{};
  engine::Contain("Delayed call", callback);
}

engine::Routine CallAfter(float seconds, Action callback) {
  co_await engine::Wait{seconds};
  engine::Contain("Timeout", callback);
}

}  // namespace

CoroutineManager* CoroutineManager::instance() { return S().instance.get(); }

void CoroutineManager::Start() {
  S().instance = this;
  S().waitSecondTime = engine::Wait{1.0f};
  AddCoroutine(SecondLoop());
}

engine::Routine CoroutineManager::SecondLoop() {
  for (;;) {
    co_await S().waitSecondTime;
    TickPass();
  }
}

void CoroutineManager::TickPass() {
  auto& list = S().secondTimerAcitonList;
  // By index, re-reading the size: callbacks added during the pass run in this same pass.
  // A failing callback is logged and the walk goes on: one broken timer must not end the
  // one-second loop for every other caller.
  for (size_t i = 0; i < list.size(); ++i) engine::Contain("Second timer", list[i]);
}

engine::RoutineHandle CoroutineManager::AddCoroutine(engine::Routine routine) {
  CoroutineManager* m = instance();
  if (!m) return {};
  return m->StartRoutine(std::move(routine));
}

void CoroutineManager::RemoveCoroutine(engine::RoutineHandle handle) {
  if (handle && instance()) instance()->StopRoutine(handle);
}

bool CoroutineManager::HasSecondTimer(const Action& callback) {
  auto& list = S().secondTimerAcitonList;
  return std::find(list.begin(), list.end(), callback) != list.end();
}

bool CoroutineManager::AddSecondTimer(const Action& callback) {
  if (HasSecondTimer(callback)) return false;
  S().secondTimerAcitonList.push_back(callback);
  return true;
}

void CoroutineManager::RemoveSecondTimer(const Action& callback) {
  if (!HasSecondTimer(callback)) return;
  CallLater(Action::from([callback] {
    auto& list = S().secondTimerAcitonList;
    if (auto it = std::find(list.begin(), list.end(), callback); it != list.end()) list.erase(it);
  }));
}

void CoroutineManager::CallLater(Action callback) { AddCoroutine(CallNextFrame(std::move(callback))); }

engine::RoutineHandle CoroutineManager::SetTimeout(float seconds, Action callback) {
  return AddCoroutine(CallAfter(seconds, std::move(callback)));
}

void CoroutineManager::AddApplicationPauseHandler(const ResLoadedHandler& handler) { S().pauseHandlerList.push_back({handler}); }

void CoroutineManager::RemoveApplicationPauseHandler(const ResLoadedHandler& handler) {
  auto& s = S();
  auto& list = s.pauseHandlerList;
  auto it = std::find_if(list.begin(), list.end(), [&](const PauseEntry& e) { return !e.removed && e.handler == handler; });
  if (it == list.end()) return;
  if (s.pauseWalks == 0) {
    list.erase(it);
    return;
  }
  it->removed = true;  // not called again; freed once no walk can be inside it
  s.pauseRemovals = true;
}

void CoroutineManager::OnApplicationPause(bool paused) {
  auto& s = S();
  auto& list = s.pauseHandlerList;
  const ResLoaded flag = paused;
  ++s.pauseWalks;
  // By index, re-reading the size: handlers added during the walk are called in this walk.
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i].removed) engine::Contain("Pause handler", [&] { list[i].handler(flag); });
  if (--s.pauseWalks == 0 && s.pauseRemovals) {
    s.pauseRemovals = false;
    std::erase_if(list, [](const PauseEntry& e) { return e.removed; });
  }
}

void RegisterSchedComponents() { engine::components::Register<CoroutineManager>("CoroutineManager"); }
