#pragma once
// One adaptive banner across the full screen width at the top or the bottom edge: shown, moved
// between the edges without a new request, and closed on request. A Show before Init is carried
// out (at the bottom) by Init.
#include <memory>
#include <optional>
#include <string>

#include "engine/object.h"
#include "engine/ui/listener_list.h"
#include "platform/ads.h"

class BannerAdManager {
 public:
  // The routine host is not needed here; it is taken for the same shape as the other managers.
  static void Init(engine::Component* host, const std::string& adUnitId);
  static void Show(bool isBottom);
  static void Close();
  static float bannerAdWidth() { return _bannerAdWidth; }
  static float bannerAdHeight() { return _bannerAdHeight; }

  static inline engine::ui::ListenerList<> onShowEvent;
  static inline engine::ui::ListenerList<> onCloseEvent;

  // Read-only views of the module state.
  static const std::optional<std::string>& adUnitId() { return admobBannerAdId; }
  static bool hasBanner() { return bannerAd != nullptr; }
  static bool wanted() { return isShow; }
  static bool atBottom() { return isBottom; }

 private:
  static bool IsCurrent(const std::weak_ptr<platform::ads::BannerSlot>& self);
  static void OnAdLoaded();
  static void OnAdFailedToLoad(const platform::ads::AdFailure& error);
  static void OnAdOpened();
  static void OnAdClosed();

  static inline std::optional<std::string> admobBannerAdId;
  static inline std::shared_ptr<platform::ads::BannerSlot> bannerAd;
  static inline float _bannerAdWidth = 0;
  static inline float _bannerAdHeight = 0;
  static inline bool isShow = false;
  static inline bool isBottom = false;
};
