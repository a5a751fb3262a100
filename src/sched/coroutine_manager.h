#pragma once
// The host's one scheduler on the frame loop: frame routines, a once-a-second callback list, calls
// on the next frame, time-outs with cancel handles, and pause/resume handlers. It lives on the boot
// object next to the boot controller and must start before it (see executionOrder).
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "sched/handlers.h"

class CoroutineManager : public engine::Component {
 public:
  std::string_view typeName() const override { return "CoroutineManager"; }
  int executionOrder() const override { return -100; }

  // The running manager; null until its component has started.
  static CoroutineManager* instance();

  // Starts the routine on the manager; its first step runs inside this call. Before the manager
  // has started nothing can run: the routine is dropped and the handle is null.
  static engine::RoutineHandle AddCoroutine(engine::Routine routine);
  static void RemoveCoroutine(engine::RoutineHandle handle);

  // False (and nothing changes) when an equal callback is already listed.
  static bool AddSecondTimer(const Action& callback);
  // The callback leaves the list on the next frame, so a running tick pass still calls it.
  static void RemoveSecondTimer(const Action& callback);
  static bool HasSecondTimer(const Action& callback);

  static void CallLater(Action callback);
  static engine::RoutineHandle SetTimeout(float seconds, Action callback);
  static void ClearTimeout(engine::RoutineHandle handle) { RemoveCoroutine(handle); }

  // A handler added twice is called twice.
  static void AddApplicationPauseHandler(const ResLoadedHandler& handler);
  static void RemoveApplicationPauseHandler(const ResLoadedHandler& handler);

  // Calls every second timer once; the one-second loop runs it.
  static void TickPass();

 protected:
  void Start() override;
  void OnApplicationPause(bool paused) override;

 private:
  static engine::Routine SecondLoop();
};

void RegisterSchedComponents();
