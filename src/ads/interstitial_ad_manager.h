#pragma once
// Interstitial ads: the same pool-and-play scheme as the rewarded ads, without a reward. A play
// that closes always finishes.
#include <functional>
#include <optional>
#include <string>

#include "ads/ad_pool.h"
#include "ads/ad_results.h"
#include "engine/object.h"
#include "engine/ui/listener_list.h"
#include "platform/ads.h"

using InterstitialAdCallback = std::function<void(InterstitialAdResult)>;

class InterstitialAdManager {
 public:
  static constexpr int prepareAdNum = 2;
  static constexpr float delayForRetryDownload = 45.0f;

  static void Init(engine::Component* host, const std::string& adUnitId);
  static bool CanShowAd() { return pool.CanShowAd(); }
  // Shows the oldest showable ad, or answers at once with NOT_READY or PLAYING. A null callback is
  // refused with an error in the log.
  static void Play(InterstitialAdCallback callback);

  static inline engine::ui::ListenerList<> onShowEvent;
  static inline engine::ui::ListenerList<> onCloseEvent;

  // Read-only views of the module state.
  static const std::optional<std::string>& adUnitId() { return pool.adUnitId(); }
  static size_t pooledCount() { return pool.size(); }
  static bool playing() { return pool.playing(); }

 private:
  using Pool = AdPool<platform::ads::LoadedInterstitialAd, InterstitialAdResult>;
  static_assert(Pool::prepareAdNum == prepareAdNum);

  static void OnAdLoaded();
  static void OnAdFailedToLoad(const platform::ads::AdFailure& error);
  static void OnAdOpening();
  static void OnAdFailedToShow(const platform::ads::AdFailure& error);
  static void OnAdClosed();
  static void OnUserEarnedReward(const platform::ads::ImpressionValue& value);

  // Defined beside the handlers, so only the ads library refers to them.
  static Pool pool;
};
