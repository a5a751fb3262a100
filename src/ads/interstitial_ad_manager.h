#pragma once
// Interstitial ads: the same pool-and-play scheme as the rewarded ads, without a reward. A play
// that closes always finishes.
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

using InterstitialAdCallback = std::function<void(InterstitialAdResult)>;

class InterstitialAdManager {
 public:
  static constexpr int prepareAdNum = 2;
  static constexpr float delayForRetryDownload = 45.0f;

  static void Init(engine::Component* host, const std::string& adUnitId);
  static bool CanShowAd();
  // Shows the oldest showable ad, or answers at once with NOT_READY or PLAYING. A null callback is
  // refused with an error in the log.
  static void Play(InterstitialAdCallback callback);

  static inline engine::ui::Event<> onShowEvent;
  static inline engine::ui::Event<> onCloseEvent;

  // Read-only views of the module state.
  static const std::optional<std::string>& adUnitId() { return admobInterstitialAdId; }
  static size_t pooledCount() { return interstitialAdList.size(); }
  static bool playing() { return interstitialAd != nullptr; }

 private:
  using Ad = std::shared_ptr<platform::ads::LoadedInterstitialAd>;

  static engine::Routine PrepareInterstitialAd(float delay, bool isAdd);
  static void StartPrepare(float delay, bool isAdd);
  static void MakeInterstitialAd();
  static void RemoveInterstitialAd(const Ad& ad);
  static void ExecuteCallback(InterstitialAdResult result);
  static bool IsPlayed(const std::weak_ptr<platform::ads::LoadedInterstitialAd>& self);

  static void OnAdLoaded();
  static void OnAdFailedToLoad(const platform::ads::AdFailure& error);
  static void OnAdOpening();
  static void OnAdFailedToShow(const platform::ads::AdFailure& error);
  static void OnAdClosed();
  static void OnUserEarnedReward(const platform::ads::ImpressionValue& value);

  static inline engine::Ref<engine::Component> host;
  static inline InterstitialAdCallback callback;
  static inline std::optional<std::string> admobInterstitialAdId;
  static inline Ad interstitialAd;
  static inline std::vector<Ad> interstitialAdList;  // newest first: the last entry is the oldest
};
