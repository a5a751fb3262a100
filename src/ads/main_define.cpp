/*
 * Turns four build macros into the constants the ad start-up reads, after a static_assert on each
 * has stopped the build for text of the wrong form; whether the ad unit exists is not tested.
 */
#include "ads/main_define.h"

static_assert(MainDefine::IsAdUnitId(GAMEHOST_REWARDED_AD_ID), "GAMEHOST_REWARDED_AD_ID is no ad-unit identifier");
static_assert(MainDefine::IsAdUnitId(GAMEHOST_INTERSTITIAL_AD_ID), "GAMEHOST_INTERSTITIAL_AD_ID is no ad-unit identifier");
static_assert(MainDefine::IsAdUnitId(GAMEHOST_BANNER_AD_ID), "GAMEHOST_BANNER_AD_ID is no ad-unit identifier");
static_assert(MainDefine::IsAdUnitId(GAMEHOST_APP_OPEN_AD_ID), "GAMEHOST_APP_OPEN_AD_ID is no ad-unit identifier");

const char* const MainDefine::admobRewardedAdId = GAMEHOST_REWARDED_AD_ID;
const char* const MainDefine::admobInterstitialAdId = GAMEHOST_INTERSTITIAL_AD_ID;
const char* const MainDefine::admobBannerAdId = GAMEHOST_BANNER_AD_ID;
const char* const MainDefine::admobAppOpenAdId = GAMEHOST_APP_OPEN_AD_ID;
