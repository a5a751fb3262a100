#include "ads/interstitial_ad_manager.h"

#include "ads/ad_reporting.h"
#include "ads/app_open_ad_manager.h"
#include "engine/log.h"

using platform::analytics::AdAction;

InterstitialAdManager::Pool InterstitialAdManager::pool{platform::analytics::AdType::Interstitial, &platform::ads::LoadInterstitialAd,
    {&OnAdLoaded, &OnAdFailedToLoad, &OnAdOpening, &OnAdFailedToShow, &OnAdClosed, &OnUserEarnedReward}};

void InterstitialAdManager::Init(engine::Component* routineHost, const std::string& adUnitId) {
  if (!pool.Init(routineHost, adUnitId)) {
    // The system's own text, kept in Chinese: log readers and tests match it as it stands.
    engine::log::Warning("InterstitialAdManager不允许重复执行初始化");
    return;
  }
  pool.StartPrepare(0, false);
}

void InterstitialAdManager::Play(InterstitialAdCallback resultCallback) {
  if (!resultCallback) {
    engine::log::Error("InterstitialAdManager.Play needs a result callback");
    return;
  }
  if (pool.playing()) {
    resultCallback(InterstitialAdResult::PLAYING);
    return;
  }
  size_t held = pool.size();
  if (auto ad = pool.TakeOldestShowable(resultCallback)) {
    ad->Show();
    return;
  }
  // Unlike the rewarded ads, the reload after dropped entries aims at one ad only.
  if (held > 0) pool.StartPrepare(0, false);
  resultCallback(InterstitialAdResult::NOT_READY);
}

void InterstitialAdManager::OnAdLoaded() {
  engine::log::Info("InterstitialAd OnAdLoaded");
  pool.Report(AdAction::Loaded);
  pool.StartPrepare(2.0f, true);
}

void InterstitialAdManager::OnAdFailedToLoad(const platform::ads::AdFailure& error) {
  engine::log::Warning("InterstitialAd OnAdFailedToLoad: " + error.message);
  pool.StartPrepare(delayForRetryDownload, false);
}

void InterstitialAdManager::OnAdOpening() {
  engine::log::Info("InterstitialAd OnAdOpening");
  ++AppOpenAdManager::preventTimes;
  onShowEvent.Invoke();
}

void InterstitialAdManager::OnAdFailedToShow(const platform::ads::AdFailure& error) {
  engine::log::Warning("InterstitialAd OnAdFailedToShow: " + error.message);
  --AppOpenAdManager::preventTimes;
  pool.Report(AdAction::FailedShow);
  ReportAdFailedToLoad("Interstitial:");
  pool.EndPlay();
  pool.StartPrepare(delayForRetryDownload, false);
  pool.ExecuteCallback(InterstitialAdResult::ERROR);
}

void InterstitialAdManager::OnAdClosed() {
  engine::log::Info("InterstitialAd OnAdClosed");
  pool.Report(AdAction::Show);
  pool.EndPlay();
  pool.StartPrepare(0, true);
  pool.ExecuteCallback(InterstitialAdResult::FINISHED);
  onCloseEvent.Invoke();
}

void InterstitialAdManager::OnUserEarnedReward(const platform::ads::ImpressionValue&) {
  engine::log::Info("InterstitialAd OnUserEarnedReward");
  pool.Report(AdAction::RewardReceived);
}
