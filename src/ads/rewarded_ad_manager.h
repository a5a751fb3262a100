#pragma once
// Rewarded video ads: a small pool of loaded ads, refilled by itself, and plays on request from
// the scripts with the outcome handed to a result callback (one frame later for a started play).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/event.h"
#include "ads/ad_results.h"
#include "engine/object.h"
#include "platform/ads.h"

using RewardedAdCallback = std::function<void(RewardedAdResult)>;

class RewardedAdManager {
 public:
  static constexpr int prepareAdNum = 2;
  static constexpr float delayForRetryDownload = 60.0f;

  static void Init(engine::Component* host, const std::string& adUnitId);
  // Some pooled ad can be shown; the pool is not changed.
  static bool CanShowAd();
  static bool isPlaying() { return rewardedAd != nullptr; }
  // Shows the oldest showable ad, or answers at once with NOT_READY or PLAYING. A null callback is
  // refused with an error in the log.
  static void Play(RewardedAdCallback callback);

  static inline engine::ui::Event<> onShowEvent;
  static inline engine::ui::Event<> onCloseEvent;

  // Read-only views of the module state.
  static const std::optional<std::string>& adUnitId() { return admobRewardedAdId; }
  static size_t pooledCount() { return rewardedAdList.size(); }
  static bool earnedReward() { return isEarnedReward; }

 private:
  using Ad = std::shared_ptr<platform::ads::LoadedRewardedAd>;

  static engine::Routine PrepareRewardedAd(float delay, bool isAdd);
  static void StartPrepare(float delay, bool isAdd);
  static void MakeRewardedAd();
  static void RemoveRewardedAd(const Ad& ad);
  static void ExecuteCallback(RewardedAdResult result);
  // The played ad is the only one whose events count; `self` tells which ad an event came from.
  static bool IsPlayed(const std::weak_ptr<platform::ads::LoadedRewardedAd>& self);

  static void OnAdLoaded();
  static void OnAdFailedToLoad(const platform::ads::AdFailure& error);
  static void OnAdOpening();
  static void OnAdFailedToShow(const platform::ads::AdFailure& error);
  static void OnAdClosed();
  static void OnUserEarnedReward(const platform::ads::ImpressionValue& value);

  static inline std::optional<std::string> admobRewardedAdId;
  static inline Ad rewardedAd;
  static inline bool isEarnedReward = false;
  static inline std::vector<Ad> rewardedAdList;  // newest first: the last entry is the oldest
  static inline engine::Ref<engine::Component> host;
  static inline RewardedAdCallback callback;
};
