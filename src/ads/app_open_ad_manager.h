#pragma once
// App-open ads: one ad kept loaded and shown when the scripts ask, unless the suppression counter
// says the player is coming back from a rewarded or interstitial ad. Failed loads are retried a
// minute later, with at most one retry pending.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "platform/ads.h"

class AppOpenAdManager {
 public:
  static constexpr float retryDelay = 60.0f;

  static void Init(engine::Component* host, const std::string& adUnitId);
  static void Show();

  // While positive, each Show consumes one unit instead of showing. The rewarded and interstitial
  // managers raise it when their ad opens and lower it when their ad fails to show; scripts may set
  // it. It has no lower bound.
  static inline int32_t preventTimes = 0;

  // Read-only views of the module state.
  static const std::optional<std::string>& adUnitId() { return admobOpenAdId; }
  static bool hasAd() { return ad != nullptr; }
  static bool showing() { return isShowing; }
  static bool loading() { return isLoading; }
  static engine::RoutineHandle pendingRetry() { return retryTimeout; }

 private:
  using Ad = std::shared_ptr<platform::ads::LoadedAppOpenAd>;

  static void LoadAd();
  static void OnLoaded(Ad loaded, std::optional<platform::ads::AdFailure> error);
  static bool IsShown(const std::weak_ptr<platform::ads::LoadedAppOpenAd>& self);
  static void HandleAdDidDismissFullScreenContent();
  static void HandleAdFailedToPresentFullScreenContent(const platform::ads::AdFailure& error);
  static void HandleAdDidPresentFullScreenContent();

  static inline std::optional<std::string> admobOpenAdId;
  static inline Ad ad;
  static inline bool isShowing = false;
  static inline bool isLoading = false;
  // The loaded ad has been asked to show and has not reported back yet.
  static inline bool isShowRequested = false;
  static inline engine::RoutineHandle retryTimeout;
  static inline engine::Ref<engine::Component> host;
};
