#include "ads/rewarded_ad_manager.h"

#include "ads/ad_reporting.h"
#include "ads/app_open_ad_manager.h"
#include "engine/log.h"

using platform::analytics::AdAction;

RewardedAdManager::Pool RewardedAdManager::pool{platform::analytics::AdType::RewardedVideo,
    {"RewardedAdManager", "RewardedAd", delayForRetryDownload}, &platform::ads::LoadRewardedAd,
    {&OnAdLoaded, &OnAdFailedToLoad, &OnAdOpening, &OnAdFailedToShow, &OnAdClosed, &OnUserEarnedReward}};

void RewardedAdManager::Init(engine::Component* routineHost, const std::string& adUnitId) {
  pool.InitOnce(routineHost, adUnitId);
}

void RewardedAdManager::Play(RewardedAdCallback resultCallback) {
  // A running play keeps its callback and its earned reward.
  if (pool.RefusePlay(resultCallback, RewardedAdResult::PLAYING)) return;
  isEarnedReward = false;
  if (auto ad = pool.TakeForPlay(resultCallback, true)) {
    ad->Show([](const platform::ads::EarnedReward&) {});
    return;
  }
  resultCallback(RewardedAdResult::NOT_READY);
}

void RewardedAdManager::OnAdLoaded() { pool.OnLoaded(); }

void RewardedAdManager::OnAdFailedToLoad(const platform::ads::AdFailure& error) { pool.OnFailedToLoad(error); }

void RewardedAdManager::OnAdOpening() { pool.OnOpening(onShowEvent); }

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
  // Play leaves the flag false; if OnUserEarnedReward sets it, closing gives FINISHED and clears
  // it again, otherwise closing gives NOT_FINISHED.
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
