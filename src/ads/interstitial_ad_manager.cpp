#include "ads/interstitial_ad_manager.h"

#include <algorithm>

#include "ads/ad_reporting.h"
#include "ads/app_open_ad_manager.h"
#include "engine/log.h"
#include "sched/coroutine_manager.h"

using platform::analytics::AdAction;
using platform::analytics::AdType;

namespace {
void Report(AdAction action, const std::optional<std::string>& id) { ReportAdEvent(action, AdType::Interstitial, id.value_or("")); }
}  // namespace

void InterstitialAdManager::Init(engine::Component* routineHost, const std::string& adUnitId) {
  if (admobInterstitialAdId) {
    engine::log::Warning("InterstitialAdManager不允许重复执行初始化");
    return;
  }
  host = routineHost;
  admobInterstitialAdId = adUnitId;
  StartPrepare(0, false);
}

void InterstitialAdManager::StartPrepare(float delay, bool isAdd) {
  if (engine::Component* h = host.get()) h->StartRoutine(PrepareInterstitialAd(delay, isAdd));
}

engine::Routine InterstitialAdManager::PrepareInterstitialAd(float delay, bool isAdd) {
  if (delay > 0) co_await engine::Wait{delay};
  size_t target = isAdd ? prepareAdNum : 1;
  if (interstitialAdList.size() < target) {
    MakeInterstitialAd();
    Report(AdAction::Request, admobInterstitialAdId);
  }
}

void InterstitialAdManager::MakeInterstitialAd() {
  platform::ads::LoadInterstitialAd(*admobInterstitialAdId, platform::ads::RequestOptions{}, [](Ad ad, std::optional<platform::ads::AdFailure> error) {
    if (!ad) {
      OnAdFailedToLoad(error.value_or(platform::ads::AdFailure{}));
      return;
    }
    std::weak_ptr<platform::ads::LoadedInterstitialAd> self = ad;
    ad->events.opened = [self] {
      if (IsPlayed(self)) OnAdOpening();
    };
    ad->events.failedToShow = [self](const platform::ads::AdFailure& e) {
      if (IsPlayed(self)) OnAdFailedToShow(e);
    };
    ad->events.closed = [self] {
      if (IsPlayed(self)) OnAdClosed();
    };
    ad->events.paid = [self](const platform::ads::ImpressionValue& v) {
      if (IsPlayed(self)) OnUserEarnedReward(v);
    };
    interstitialAdList.insert(interstitialAdList.begin(), std::move(ad));
    OnAdLoaded();
  });
}

bool InterstitialAdManager::IsPlayed(const std::weak_ptr<platform::ads::LoadedInterstitialAd>& self) {
  auto ad = self.lock();
  return ad && ad == interstitialAd;
}

bool InterstitialAdManager::CanShowAd() {
  for (auto it = interstitialAdList.rbegin(); it != interstitialAdList.rend(); ++it)
    if (*it && (*it)->CanShow()) return true;
  return false;
}

void InterstitialAdManager::Play(InterstitialAdCallback resultCallback) {
  if (!resultCallback) {
    engine::log::Error("InterstitialAdManager.Play needs a result callback");
    return;
  }
  if (interstitialAd) {
    resultCallback(InterstitialAdResult::PLAYING);
    return;
  }
  size_t held = interstitialAdList.size();
  while (!interstitialAdList.empty()) {
    Ad ad = interstitialAdList.back();
    RemoveInterstitialAd(ad);
    if (ad && ad->CanShow()) {
      interstitialAd = ad;
      callback = std::move(resultCallback);
      ad->Show();
      return;
    }
    // Expired or used: dropped from the pool, not destroyed.
  }
  if (held > 0) StartPrepare(0, false);
  resultCallback(InterstitialAdResult::NOT_READY);
}

void InterstitialAdManager::RemoveInterstitialAd(const Ad& ad) {
  if (auto it = std::find(interstitialAdList.begin(), interstitialAdList.end(), ad); it != interstitialAdList.end())
    interstitialAdList.erase(it);
}

void InterstitialAdManager::ExecuteCallback(InterstitialAdResult result) {
  if (!callback) return;
  InterstitialAdCallback taken = std::move(callback);
  callback = nullptr;
  CoroutineManager::CallLater(Action::from([taken, result] { taken(result); }));
}

void InterstitialAdManager::OnAdLoaded() {
  engine::log::Info("InterstitialAd OnAdLoaded");
  Report(AdAction::Loaded, admobInterstitialAdId);
  StartPrepare(2.0f, true);
}

void InterstitialAdManager::OnAdFailedToLoad(const platform::ads::AdFailure& error) {
  engine::log::Warning("InterstitialAd OnAdFailedToLoad: " + error.message);
  StartPrepare(delayForRetryDownload, false);
}

void InterstitialAdManager::OnAdOpening() {
  engine::log::Info("InterstitialAd OnAdOpening");
  ++AppOpenAdManager::preventTimes;
  onShowEvent.Invoke();
}

void InterstitialAdManager::OnAdFailedToShow(const platform::ads::AdFailure& error) {
  engine::log::Warning("InterstitialAd OnAdFailedToShow: " + error.message);
  --AppOpenAdManager::preventTimes;
  Report(AdAction::FailedShow, admobInterstitialAdId);
  ReportAdFailedToLoad("Interstitial:");
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd = nullptr;
  StartPrepare(delayForRetryDownload, false);
  ExecuteCallback(InterstitialAdResult::ERROR);
}

void InterstitialAdManager::OnAdClosed() {
  engine::log::Info("InterstitialAd OnAdClosed");
  Report(AdAction::Show, admobInterstitialAdId);
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd = nullptr;
  StartPrepare(0, true);
  ExecuteCallback(InterstitialAdResult::FINISHED);
  onCloseEvent.Invoke();
}

void InterstitialAdManager::OnUserEarnedReward(const platform::ads::ImpressionValue&) {
  engine::log::Info("InterstitialAd OnUserEarnedReward");
  Report(AdAction::RewardReceived, admobInterstitialAdId);
}
