#pragma once
// The entry point of advertising: starts the ads SDK once and, when it reports ready, the four ad
// managers with their ad-unit identifiers; runs the user-consent flow and offers the privacy
// options form.
#include "engine/object.h"
#include "platform/ads.h"
#include "sched/handlers.h"

class MobAdsManager {
 public:
  // Stores the routine host every ad manager starts its routines on, and starts the SDK.
  static void Init(engine::Component* host);
  // Starts the ads SDK unless its start-up has completed.
  static void initializedMobAds();
  // The consent flow; every way through it ends by starting the ads SDK.
  static void StartConsentRequest();
  static void ResetConsent();
  // `callback` (may be null) runs when the form is done, whether or not it could be shown.
  static void ShowPrivacyOptionsForm(Action callback);
  static platform::ads::consent::PrivacyOptionsRequirementStatus PrivacyOptionsRequirementStatus();
  static bool IsShowPrivacyOptions();

  static bool initialized() { return isInitalezedAds; }
  static engine::Component* routineHost() { return host.get(); }

 private:
  static void OnInitializationComplete(const platform::ads::StartStatus& status);

  static inline bool isInitalezedAds = false;
  static inline engine::Ref<engine::Component> host;
};
