/*
 * Brings up the ads SDK and then the four ad managers, either directly from Init or at the end of
 * the consent flow. Both paths meet in initializedMobAds, whose completion callback passes the
 * stored host and the identifiers on. Init should therefore run before that callback, since it is
 * what sets the host.
 */
#include "ads/mob_ads_manager.h"

#include "ads/app_open_ad_manager.h"
#include "ads/banner_ad_manager.h"
#include "ads/interstitial_ad_manager.h"
#include "ads/main_define.h"
#include "ads/rewarded_ad_manager.h"
#include "engine/log.h"

namespace consent = platform::ads::consent;

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void MobAdsManager::Init(engine::Component* routineHost) {
  engine::log::Info("MobAdsManager.Init");
  host = routineHost;
  initializedMobAds();
}

void MobAdsManager::initializedMobAds() {
  // The flag is set on completion, not on request, so a call made while start-up is pending calls
  // Initialize again. The managers' Init methods refuse a repeated set-up.
  if (isInitalezedAds) return;
  platform::ads::Initialize(OnInitializationComplete);
}

void MobAdsManager::OnInitializationComplete(const platform::ads::StartStatus&) {
  engine::Component* h = host.get();
  RewardedAdManager::Init(h, MainDefine::admobRewardedAdId);
  InterstitialAdManager::Init(h, MainDefine::admobInterstitialAdId);
  BannerAdManager::Init(h, MainDefine::admobBannerAdId);
  AppOpenAdManager::Init(h, MainDefine::admobAppOpenAdId);
  isInitalezedAds = true;
}

void MobAdsManager::StartConsentRequest() {
  consent::ConsentRequest request;
  // The prefixes 1>, 2> and 3> mark the steps in the log: 1> followed by consentError> means the
  // update failed and the form step was skipped.
  engine::log::Info(std::string("1>StartConsentRequest>") + TrueFalse(consent::CanRequestAds()));
  consent::Update(request, [](std::optional<consent::ConsentError> updateError) {
    if (updateError) {
      initializedMobAds();
      engine::log::Info("consentError>" + updateError->ToString());
      return;
    }
    engine::log::Info(std::string("2>ConsentInformation.Update>") + TrueFalse(consent::CanRequestAds()));
    consent::LoadAndShowConsentFormIfRequired([](std::optional<consent::ConsentError> formError) {
      engine::log::Info(std::string("3>LoadAndShowConsentFormIfRequired>") + TrueFalse(consent::CanRequestAds()));
      initializedMobAds();
      if (formError) engine::log::Info("formError>" + formError->ToString());
    });
  });
}

void MobAdsManager::ResetConsent() { consent::Reset(); }

void MobAdsManager::ShowPrivacyOptionsForm(Action callback) {
  engine::log::Info(std::string("before>") + consent::StatusName(PrivacyOptionsRequirementStatus()));
  // The callback is captured by value because the form may finish after this function has
  // returned. It takes no argument, so a failure shows only in the log.
  consent::ShowPrivacyOptionsForm([callback](std::optional<consent::ConsentError> error) {
    if (error) engine::log::Error("Error showing privacy options form with error: " + error->message);
    engine::log::Info(std::string("after>") + consent::StatusName(PrivacyOptionsRequirementStatus()));
    if (callback) callback();
  });
}

consent::PrivacyOptionsRequirementStatus MobAdsManager::PrivacyOptionsRequirementStatus() {
  return consent::GetPrivacyOptionsRequirementStatus();
}

// Every status other than Required gives false.
bool MobAdsManager::IsShowPrivacyOptions() { return PrivacyOptionsRequirementStatus() == consent::PrivacyOptionsRequirementStatus::Required; }
