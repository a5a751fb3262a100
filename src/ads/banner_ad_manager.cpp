/*
 * Runs a single banner slot: Show creates it and requests an ad, or moves the slot that exists,
 * and Close destroys it. The slot's events pass through IsCurrent before they reach the handlers,
 * which report to analytics and raise the public events. The wish to show is kept apart from the
 * slot, so that it can be recorded before Init.
 */
#include "ads/banner_ad_manager.h"

#include "ads/ad_reporting.h"
#include "engine/log.h"

using platform::analytics::AdAction;
using platform::analytics::AdType;

namespace {
void Report(AdAction action, const std::optional<std::string>& id) { ReportAdEvent(action, AdType::Banner, id.value_or("")); }
platform::ads::BannerEdge PositionFor(bool bottom) { return bottom ? platform::ads::BannerEdge::Bottom : platform::ads::BannerEdge::Top; }
}  // namespace

void BannerAdManager::Init(engine::Component*, const std::string& adUnitId) {
  if (admobBannerAdId) {
    // This file's Chinese log lines are the system's own texts: log readers and tests match them as
    // they stand.
    engine::log::Warning("BannerAdManager不允许重复执行初始化");
    return;
  }
  admobBannerAdId = adUnitId;
  if (isShow) Show(true);
}

void BannerAdManager::Show(bool bottom) {
  // Read before isBottom is overwritten, so that a repeated Show at the same edge does not move
  // the slot.
  bool was = isBottom;
  isShow = true;
  isBottom = bottom;
  if (bannerAd) {
    if (bottom != was) bannerAd->SetPosition(PositionFor(bottom));
    return;
  }
  // isShow is already set here, which is how Init learns of the early Show.
  if (!admobBannerAdId) {
    engine::log::Error("BannerAdManager未执行初始化");
    return;
  }
  platform::ads::BannerSize size = platform::ads::AdaptiveBannerSize(platform::ads::kScreenWidth);
  bannerAd = platform::ads::CreateBannerSlot(*admobBannerAdId, size, PositionFor(bottom));
  std::weak_ptr<platform::ads::BannerSlot> self = bannerAd;
  // A banner view that has been closed meanwhile reports nothing here.
  bannerAd->events.loaded = [self] {
    if (IsCurrent(self)) OnAdLoaded();
  };
  bannerAd->events.failedToLoad = [self](const platform::ads::AdFailure& e) {
    if (IsCurrent(self)) OnAdFailedToLoad(e);
  };
  bannerAd->events.opened = [self] {
    if (IsCurrent(self)) OnAdOpened();
  };
  bannerAd->events.closed = [self] {
    if (IsCurrent(self)) OnAdClosed();
  };
  Report(AdAction::Request, admobBannerAdId);
  // Comes last, so that the handlers are in place before the request can report anything.
  bannerAd->LoadAd(platform::ads::RequestOptions{});
}

void BannerAdManager::Close() {
  // Cleared even without a slot: this withdraws a Show still waiting for Init.
  isShow = false;
  if (!bannerAd) return;
  bannerAd->Destroy();
  bannerAd = nullptr;
}

bool BannerAdManager::IsCurrent(const std::weak_ptr<platform::ads::BannerSlot>& self) {
  auto view = self.lock();
  return view && view == bannerAd;
}

void BannerAdManager::OnAdLoaded() {
  engine::log::Info("OnAdLoaded event received");
  // Stored before onShowEvent is raised, so listeners read the new size; Close leaves the last
  // values standing.
  _bannerAdWidth = bannerAd->GetWidthInPixels();
  _bannerAdHeight = bannerAd->GetHeightInPixels();
  Report(AdAction::Loaded, admobBannerAdId);
  Report(AdAction::Show, admobBannerAdId);
  onShowEvent.Invoke();
}

void BannerAdManager::OnAdFailedToLoad(const platform::ads::AdFailure& error) {
  engine::log::Warning("OnAdFailedToLoad: " + error.message);
  Report(AdAction::FailedShow, admobBannerAdId);
  ReportAdFailedToLoad("Banner:");
}

void BannerAdManager::OnAdOpened() {
  engine::log::Info("OnAdOpened");
  Report(AdAction::Clicked, admobBannerAdId);
}

// Neither the slot nor isShow changes here; taking the banner down is left to Close.
void BannerAdManager::OnAdClosed() {
  engine::log::Info("OnAdClosed");
  onCloseEvent.Invoke();
}
