#include "ads/rewarded_ad_manager.h"

#include <algorithm>

#include "ads/ad_reporting.h"
#include "ads/app_open_ad_manager.h"
#include "engine/log.h"
#include "sched/coroutine_manager.h"

using platform::analytics::AdAction;
using platform::analytics::AdType;

namespace {
void Report(AdAction action, const std::optional<std::string>& id) { ReportAdEvent(action, AdType::RewardedVideo, id.value_or("")); }
}  // namespace

void RewardedAdManager::Init(engine::Component* routineHost, const std::string& adUnitId) {
  if (admobRewardedAdId) {
    engine::log::Warning("RewardedAdManager不允许重复执行初始化");
    return;
  }
  host = routineHost;
  admobRewardedAdId = adUnitId;
  StartPrepare(0, false);
}

void RewardedAdManager::StartPrepare(float delay, bool isAdd) {
  if (engine::Component* h = host.get()) h->StartRoutine(PrepareRewardedAd(delay, isAdd));
}

engine::Routine RewardedAdManager::PrepareRewardedAd(float delay, bool isAdd) {
  if (delay > 0) co_await engine::Wait{delay};
  size_t target = isAdd ? prepareAdNum : 1;
  // One run asks for one ad at most; loads in flight are not counted.
  if (rewardedAdList.size() < target) {
    MakeRewardedAd();
    Report(AdAction::Request, admobRewardedAdId);
  }
}

void RewardedAdManager::MakeRewardedAd() {
  platform::ads::LoadRewardedAd(*admobRewardedAdId, platform::ads::RequestOptions{}, [](Ad ad, std::optional<platform::ads::AdFailure> error) {
    if (!ad) {
      OnAdFailedToLoad(error.value_or(platform::ads::AdFailure{}));
      return;
    }
    std::weak_ptr<platform::ads::LoadedRewardedAd> self = ad;
    ad->events.opened = [self] {
      if (IsPlayed(self)) OnAdOpening();
    };
    ad->events.failedToShow = [self](const platform::ads::AdFailure& e) {
      if (IsPlayed(self)) OnAdFailedToShow(e);
    };
    ad->events.paid = [self](const platform::ads::ImpressionValue& v) {
      if (IsPlayed(self)) OnUserEarnedReward(v);
    };
    ad->events.closed = [self] {
      if (IsPlayed(self)) OnAdClosed();
    };
    rewardedAdList.insert(rewardedAdList.begin(), std::move(ad));
    OnAdLoaded();
  });
}

bool RewardedAdManager::IsPlayed(const std::weak_ptr<platform::ads::LoadedRewardedAd>& self) {
  auto ad = self.lock();
  return ad && ad == rewardedAd;
}

bool RewardedAdManager::CanShowAd() {
  for (auto it = rewardedAdList.rbegin(); it != rewardedAdList.rend(); ++it)
    if (*it && (*it)->CanShow()) return true;
  return false;
}

void RewardedAdManager::Play(RewardedAdCallback resultCallback) {
  if (!resultCallback) {
    engine::log::Error("RewardedAdManager.Play needs a result callback");
    return;
  }
  if (rewardedAd) {
    // The running play keeps its callback and its earned reward.
    resultCallback(RewardedAdResult::PLAYING);
    return;
  }
  isEarnedReward = false;
  size_t held = rewardedAdList.size();
  while (!rewardedAdList.empty()) {
    Ad ad = rewardedAdList.back();
    RemoveRewardedAd(ad);
    if (ad && ad->CanShow()) {
      rewardedAd = ad;
      callback = std::move(resultCallback);
      ad->Show([](const platform::ads::EarnedReward&) {});
      return;
    }
    // Expired or used: dropped from the pool, not destroyed.
  }
  if (held > 0) StartPrepare(0, true);
  resultCallback(RewardedAdResult::NOT_READY);
}

void RewardedAdManager::RemoveRewardedAd(const Ad& ad) {
  if (auto it = std::find(rewardedAdList.begin(), rewardedAdList.end(), ad); it != rewardedAdList.end()) rewardedAdList.erase(it);
}

void RewardedAdManager::ExecuteCallback(RewardedAdResult result) {
  if (!callback) return;
  RewardedAdCallback taken = std::move(callback);
  callback = nullptr;
  CoroutineManager::CallLater(Action::from([taken, result] { taken(result); }));
}

void RewardedAdManager::OnAdLoaded() {
  engine::log::Info("RewardedAd OnAdLoaded");
  Report(AdAction::Loaded, admobRewardedAdId);
  StartPrepare(2.0f, true);
}

void RewardedAdManager::OnAdFailedToLoad(const platform::ads::AdFailure& error) {
  engine::log::Warning("RewardedAd OnAdFailedToLoad: " + error.message);
  StartPrepare(delayForRetryDownload, false);
}

void RewardedAdManager::OnAdOpening() {
  engine::log::Info("RewardedAd OnAdOpening");
  ++AppOpenAdManager::preventTimes;
  onShowEvent.Invoke();
}

void RewardedAdManager::OnAdFailedToShow(const platform::ads::AdFailure& error) {
  engine::log::Warning("RewardedAd OnAdFailedToShow: " + error.message);
  --AppOpenAdManager::preventTimes;
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd = nullptr;
  Report(AdAction::FailedShow, admobRewardedAdId);
  ReportAdFailedToLoad("RewardedVideo:");
  StartPrepare(delayForRetryDownload, false);
  ExecuteCallback(RewardedAdResult::ERROR);
}

void RewardedAdManager::OnAdClosed() {
  Report(AdAction::Show, admobRewardedAdId);
  engine::log::Info("RewardedAd OnAdClosed");
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd = nullptr;
  StartPrepare(0, true);
  if (isEarnedReward) {
    isEarnedReward = false;
    ExecuteCallback(RewardedAdResult::FINISHED);
  } else {
    ExecuteCallback(RewardedAdResult::NOT_FINISHED);
  }
  onCloseEvent.Invoke();
}

void RewardedAdManager::OnUserEarnedReward(const platform::ads::ImpressionValue&) {
  engine::log::Info("RewardedAd OnUserEarnedReward");
  Report(AdAction::RewardReceived, admobRewardedAdId);
  isEarnedReward = true;
}
