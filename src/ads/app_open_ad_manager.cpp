/*
 * Keeps one app-open ad ready, shows it on request and fetches the next once it is dismissed or
 * fails to show. Init stores the identifier and starts the first load; OnLoaded takes the ad in or
 * schedules a retry, and Show attaches the handlers that lead back to LoadAd. LoadAd reads the
 * identifier unchecked, so Init has to come first.
 */
#include "ads/app_open_ad_manager.h"

#include "ads/ad_reporting.h"
#include "engine/log.h"
#include "sched/coroutine_manager.h"

using platform::analytics::AdAction;
using platform::analytics::AdType;

namespace {
void Report(AdAction action, const std::optional<std::string>& id) { ReportAdEvent(action, AdType::OfferWall, id.value_or("")); }
}  // namespace

void AppOpenAdManager::Init(engine::Component* routineHost, const std::string& adUnitId) {
  if (admobOpenAdId) {
    // The system's own text, kept in Chinese: log readers and tests match it as it stands.
    engine::log::Warning("AppOpenAdManager不允许重复执行初始化");
    return;
  }
  host = routineHost;
  admobOpenAdId = adUnitId;
  LoadAd();
}

void AppOpenAdManager::LoadAd() {
  // A retry that fires while an ad is held or loading ends here.
  if (isLoading || ad) return;
  isLoading = true;
  platform::ads::LoadAppOpenAd(*admobOpenAdId, platform::ads::RequestOptions{}, OnLoaded);
}

void AppOpenAdManager::OnLoaded(Ad loaded, std::optional<platform::ads::AdFailure> error) {
  isLoading = false;
  if (!loaded) {
    Report(AdAction::FailedShow, admobOpenAdId);
    ReportAdFailedToLoad("OfferWall:");
    CoroutineManager::ClearTimeout(retryTimeout);
    retryTimeout = CoroutineManager::SetTimeout(retryDelay, Action(&AppOpenAdManager::LoadAd));
    return;
  }
  (void)error;
  Report(AdAction::Loaded, admobOpenAdId);
  ad = std::move(loaded);
  isShowRequested = false;
}

void AppOpenAdManager::Show() {
  // A unit is used up even when no ad is loaded: at 2, two calls return here and the third goes
  // on.
  if (preventTimes > 0) {
    --preventTimes;
    return;
  }
  // A show already asked for counts as showing: showing the same ad twice would run its handlers twice.
  if (!ad || isShowing || isShowRequested) return;
  // The handlers are stored in the ad itself, so a shared pointer captured there would keep it
  // alive.
  std::weak_ptr<platform::ads::LoadedAppOpenAd> self = ad;
  ad->events.closed = [self] {
    if (IsShown(self)) HandleAdDidDismissFullScreenContent();
  };
  ad->events.failedToShow = [self](const platform::ads::AdFailure& e) {
    if (IsShown(self)) HandleAdFailedToPresentFullScreenContent(e);
  };
  ad->events.opened = [self] {
    if (IsShown(self)) HandleAdDidPresentFullScreenContent();
  };
  isShowRequested = true;
  ad->Show();
  Report(AdAction::Show, admobOpenAdId);
}

bool AppOpenAdManager::IsShown(const std::weak_ptr<platform::ads::LoadedAppOpenAd>& self) {
  auto shown = self.lock();
  return shown && shown == ad;
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
  ad = nullptr;  // released, not destroyed
  isShowing = false;
  isShowRequested = false;
  // Relies on ad being cleared above: LoadAd returns at once while one is held.
  LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const platform::ads::AdFailure&) {
  ad = nullptr;
  isShowRequested = false;
  LoadAd();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() { isShowing = true; }
