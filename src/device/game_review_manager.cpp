/*
 * Hands a coroutine to the scheduler and returns at once. The routine waits for the review
 * request, then launches the flow with the info it returned; a failure in either step is logged
 * and leads to the callback.
 */
#include "device/game_review_manager.h"

#include <string>

#include "engine/log.h"
#include "platform/review.h"
#include "sched/coroutine_manager.h"

void GameReviewManager::Show(Action callback) { OpenAndroidReview(std::move(callback)); }

void GameReviewManager::OpenAndroidReview(Action callback) { CoroutineManager::AddCoroutine(AndroidReview(std::move(callback))); }

// Takes the callback by value, so it lives in the coroutine frame after Show has returned.
engine::Routine GameReviewManager::AndroidReview(Action callback) {
  engine::log::Info("OpenAndroidReview Start!");
  // The client lives in this routine's frame: one client per run, gone when the run ends.
  platform::review::ReviewClient client;
  auto request = client.RequestReviewFlow();
  co_await engine::AsyncOperation(request);
  if (request->error != platform::review::ReviewErrorCode::NoError) {
    engine::log::Info(std::string("requestFlowOperation Error:") + platform::review::ErrorName(request->error));
  } else {
    auto launch = client.LaunchReviewFlow(request->info);
    co_await engine::AsyncOperation(launch);
    if (launch->error == platform::review::ReviewErrorCode::NoError) {
      engine::log::Info("OpenAndroidReview End!");
      // Leaves before the callback, so success is never reported to the caller.
      co_return;
    }
    engine::log::Error(platform::review::ErrorName(launch->error));
  }
  // Reached only after a failed request or launch.
  if (callback) callback();
}
