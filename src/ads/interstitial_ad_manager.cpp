/*
 * Fits the shared ad pool to interstitial ads: Play takes an ad from the pool and shows it, and
 * the pool calls back into the handlers here. Both ways a shown ad can end clear the played ad,
 * start the next load and queue the result for the script.
 */
#include "ads/interstitial_ad_manager.h"

#include "ads/ad_reporting.h"
#include "ads/app_open_ad_manager.h"
#include "engine/log.h"

using platform::analytics::AdAction;

// The handlers are matched by position, and several share a signature, so a swapped pair would
// still compile.
InterstitialAdManager::Pool InterstitialAdManager::pool{platform::analytics::AdType::Interstitial,
    {"InterstitialAdManager", "InterstitialAd", delayForRetryDownload}, &platform::ads::LoadInterstitialAd,
    {&OnAdLoaded, &OnAdFailedToLoad, &OnAdOpening, &OnAdFailedToShow, &OnAdClosed, &OnUserEarnedReward}};

void InterstitialAdManager::Init(engine::Component* routineHost, const std::string& adUnitId) {
  pool.InitOnce(routineHost, adUnitId);
}

void InterstitialAdManager::Play(InterstitialAdCallback resultCallback) {
  if (pool.RefusePlay(resultCallback, InterstitialAdResult::PLAYING)) return;
  // Unlike the rewarded ads, the reload after dropped entries aims at one ad only.
  if (auto ad = pool.TakeForPlay(resultCallback, false)) {
    ad->Show();
    return;
  }
  // The pool moves the callback out only when it returns an ad, so it is still valid here.
  resultCallback(InterstitialAdResult::NOT_READY);
}

void InterstitialAdManager::OnAdLoaded() { pool.OnLoaded(); }

void InterstitialAdManager::OnAdFailedToLoad(const platform::ads::AdFailure& error) { pool.OnFailedToLoad(error); }

void InterstitialAdManager::OnAdOpening() { pool.OnOpening(onShowEvent); }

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
  // Takes the callback out before listeners run: a Play started from onCloseEvent stores its own
  // and would otherwise replace this one.
  pool.ExecuteCallback(InterstitialAdResult::FINISHED);
  onCloseEvent.Invoke();
}

// Bound to the pool's paid event.
void InterstitialAdManager::OnUserEarnedReward(const platform::ads::ImpressionValue&) {
  engine::log::Info("InterstitialAd OnUserEarnedReward");
  pool.Report(AdAction::RewardReceived);
}
