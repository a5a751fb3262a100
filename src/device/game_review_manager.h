#pragma once
// The store's in-app review prompt. Each Show is one independent run on the scheduler: request a
// review flow, then launch it. The error callback hears only of a failed step.
#include "engine/routine.h"
#include "sched/handlers.h"

class GameReviewManager {
 public:
  // The callback may be null.
  static void Show(Action callback);

 private:
  static void OpenAndroidReview(Action callback);
  static engine::Routine AndroidReview(Action callback);
};
