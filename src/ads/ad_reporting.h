#pragma once
// What the ad managers tell the analytics service: ad events under the network name "admob" with
// the ad-unit identifier as placement, and the one design event of a failure.
#include <string>

#include "platform/analytics.h"

inline constexpr const char* kAdNetworkName = "admob";

inline void ReportAdEvent(platform::analytics::AdAction action, platform::analytics::AdType type, const std::string& adUnitId) {
  platform::analytics::NewAdEvent(action, type, kAdNetworkName, adUnitId);
}

// "AdFailedToLoad:" + the format's piece ("RewardedVideo:", "Interstitial:", "Banner:", "OfferWall:")
// + "admob".
inline void ReportAdFailedToLoad(const char* formatPiece) {
  platform::analytics::NewDesignEvent(std::string("AdFailedToLoad:") + formatPiece + kAdNetworkName);
}
