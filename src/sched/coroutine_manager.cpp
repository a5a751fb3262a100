#include "sched/coroutine_manager.h"

#include <algorithm>
#include <deque>

#include "engine/log.h"
#include "engine/scene.h"

namespace {

struct State {
  engine::Ref<CoroutineManager> instance;
  engine::WaitForSeconds waitSecondTime;  // the one wait every pass of the one-second loop reuses
  // Deques: appending during a walk keeps the entry being called in place, so no copy is needed.
  std::deque<Action> secondTimerAcitonList;
  std::deque<ResLoadedHandler> pauseHandlerList;
};

State& S() {
  static auto* s = new State;
  return *s;
}

// A failing callback is logged and the walk goes on: one broken timer must not end the
// one-second loop for every other caller.
template <class F>
void Guarded(const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    engine::log::Error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    engine::log::Error(std::string(what) + " failed with an unknown error");
  }
}

engine::Routine CallNextFrame(Action callback) {
  co_await engine::NextFrame{};
  callback();
}

engine::Routine CallAfter(float seconds, Action callback) {
  co_await engine::WaitForSeconds{seconds};
  callback();
}

}  // namespace

CoroutineManager* CoroutineManager::instance() { return S().instance.get(); }

void CoroutineManager::Start() {
  S().instance = this;
  S().waitSecondTime = engine::WaitForSeconds{1.0f};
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
  for (size_t i = 0; i < list.size(); ++i) Guarded("Second timer", list[i]);
}

engine::RoutineHandle CoroutineManager::AddCoroutine(engine::Routine routine) {
  CoroutineManager* m = instance();
  if (!m) return {};
  return m->StartCoroutine(std::move(routine));
}

void CoroutineManager::RemoveCoroutine(engine::RoutineHandle handle) {
  if (handle && instance()) instance()->StopCoroutine(handle);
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

void CoroutineManager::AddApplicationPauseHandler(const ResLoadedHandler& handler) { S().pauseHandlerList.push_back(handler); }

void CoroutineManager::RemoveApplicationPauseHandler(const ResLoadedHandler& handler) {
  auto& list = S().pauseHandlerList;
  if (auto it = std::find(list.begin(), list.end(), handler); it != list.end()) list.erase(it);
}

void CoroutineManager::OnApplicationPause(bool paused) {
  auto& list = S().pauseHandlerList;
  const ResLoaded flag = paused;
  for (size_t i = 0; i < list.size(); ++i) Guarded("Pause handler", [&] { list[i](flag); });
}

void RegisterSchedComponents() { engine::components::Register<CoroutineManager>("CoroutineManager"); }
