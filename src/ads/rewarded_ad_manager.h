#pragma once
// Rewarded video ads: a small pool of loaded ads, refilled by itself, and plays on request from
// the scripts with the outcome handed to a result callback (one frame later for a started play).
#include <functional>
#include <optional>
#include <string>

#include "ads/ad_pool.h"
#include "ads/ad_results.h"
#include "engine/object.h"
#include "engine/ui/listener_list.h"
#include "platform/ads.h"

using RewardedAdCallback = std::function<void(RewardedAdResult)>;

class RewardedAdManager {
 public:
  static constexpr int prepareAdNum = 2;
  static constexpr float delayForRetryDownload = 60.0f;

  static void Init(engine::Component* host, const std::string& adUnitId);
  // Some pooled ad can be shown; the pool is not changed.
  static bool CanShowAd() { return pool.CanShowAd(); }
  static bool isPlaying() { return pool.playing(); }
  // Shows the oldest showable ad, or answers at once with NOT_READY or PLAYING. A null callback is
  // refused with an error in the log.
  static void Play(RewardedAdCallback callback);

  static inline engine::ui::ListenerList<> onShowEvent;
  static inline engine::ui::ListenerList<> onCloseEvent;

  // Read-only views of the module state.
  static const std::optional<std::string>& adUnitId() { return pool.adUnitId(); }
  static size_t pooledCount() { return pool.size(); }
  static bool earnedReward() { return isEarnedReward; }

 private:
  using Pool = AdPool<platform::ads::LoadedRewardedAd, RewardedAdResult>;
  static_assert(Pool::prepareAdNum == prepareAdNum);

  static void OnAdLoaded();
  static void OnAdFailedToLoad(const platform::ads::AdFailure& error);
  static void OnAdOpening();
  static void OnAdFailedToShow(const platform::ads::AdFailure& error);
  static void OnAdClosed();
  static void OnUserEarnedReward(const platform::ads::ImpressionValue& value);

  static inline bool isEarnedReward = false;
  // Defined beside the handlers, so only the ads library refers to them.
  static Pool pool;
};
