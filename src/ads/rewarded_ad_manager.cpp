#include "ads/rewarded_ad_manager.h"

#include "ads/ad_reporting.h"
#include "ads/app_open_ad_manager.h"
#include "engine/log.h"

using platform::analytics::AdAction;

RewardedAdManager::Pool RewardedAdManager::pool{platform::analytics::AdType::RewardedVideo, &platform::ads::LoadRewardedAd,
    {&OnAdLoaded, &OnAdFailedToLoad, &OnAdOpening, &OnAdFailedToShow, &OnAdClosed, &OnUserEarnedReward}};

void RewardedAdManager::Init(engine::Component* routineHost, const std::string& adUnitId) {
  if (!pool.Init(routineHost, adUnitId)) {
    // The system's own text, kept in Chinese: log readers and tests match it as it stands.
    engine::log::Warning("RewardedAdManager不允许重复执行初始化");
    return;
  }
  pool.StartPrepare(0, false);
}

void RewardedAdManager::Play(RewardedAdCallback resultCallback) {
  if (!resultCallback) {
    engine::log::Error("RewardedAdManager.Play needs a result callback");
    return;
  }
  if (pool.playing()) {
    // The running play keeps its callback and its earned reward.
    resultCallback(RewardedAdResult::PLAYING);
    return;
  }
  isEarnedReward = false;
  size_t held = pool.size();
  if (auto ad = pool.TakeOldestShowable(resultCallback)) {
    ad->Show([](const platform::ads::EarnedReward&) {});
    return;
  }
  if (held > 0) pool.StartPrepare(0, true);
  resultCallback(RewardedAdResult::NOT_READY);
}

void RewardedAdManager::OnAdLoaded() {
  engine::log::Info("RewardedAd OnAdLoaded");
  pool.Report(AdAction::Loaded);
  pool.StartPrepare(2.0f, true);
}

void RewardedAdManager::OnAdFailedToLoad(const platform::ads::AdFailure& error) {
  engine::log::Warning("RewardedAd OnAdFailedToLoad: " + error.message);
  pool.StartPrepare(delayForRetryDownload, false);
}

void RewardedAdManager::OnAdOpening() {
  engine::log::Info("RewardedAd OnAdOpening");
  ++AppOpenAdManager::preventTimes;
  onShowEvent.Invoke();
}

void RewardedAdManager::OnAdFailedToShow(const platform::ads::AdFailure& error) {
  engine::log::Warning("RewardedAd OnAdFailedToShow: " + error.message);
  --AppOpenAdManager::preventTimes;
  pool.EndPlay();
  pool.Report(AdAction::FailedShow);
  ReportAdFailedToLoad("RewardedVideo:");
  pool.StartPrepare(delayForRetryDownload, false);
  pool.ExecuteCallback(RewardedAdResult::ERROR);
}

void RewardedAdManager::OnAdClosed() {
  pool.Report(AdAction::Show);
  engine::log::Info("RewardedAd OnAdClosed");
  pool.EndPlay();
  pool.StartPrepare(0, true);
  if (isEarnedReward) {
    isEarnedReward = false;
    pool.ExecuteCallback(RewardedAdResult::FINISHED);
  } else {
    pool.ExecuteCallback(RewardedAdResult::NOT_FINISHED);
  }
  onCloseEvent.Invoke();
}

void RewardedAdManager::OnUserEarnedReward(const platform::ads::ImpressionValue&) {
  engine::log::Info("RewardedAd OnUserEarnedReward");
  pool.Report(AdAction::RewardReceived);
  isEarnedReward = true;
}
