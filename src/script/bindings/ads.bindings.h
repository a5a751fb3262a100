/*
 * Exposes the ad managers to scripts through one constexpr table. Functions that already fit are
 * bound by address; the others go through small wrappers that convert callbacks, give a property
 * its getter and setter, or pick an event's listener list by number. The wrappers keep no state of
 * their own: each read, write or listener change goes straight to a manager's static members.
 */
#pragma once
// Binding table: advertising (MobAdsManager and the four ad managers). How to add a member:
// core.bindings.h. The result enums are in ad_results.bindings.h; the managers' onShowEvent and
// onCloseEvent are HostEvent objects written by hand in managed/GameHost/Ads.cs over AdEvents below.
#include "ads/app_open_ad_manager.h"
#include "ads/banner_ad_manager.h"
#include "ads/interstitial_ad_manager.h"
#include "ads/mob_ads_manager.h"
#include "ads/rewarded_ad_manager.h"
#include "script/binding.h"
#include "script/bindings/ad_results.bindings.h"
#include "script/script_errors.h"

GAMEHOST_SCRIPT_ENUM(platform::ads::consent::PrivacyOptionsRequirementStatus, "PrivacyOptionsRequirementStatus");

namespace script_bindings::ads {
using namespace script::binding;
using PrivacyStatus = platform::ads::consent::PrivacyOptionsRequirementStatus;

// The callback shapes a script's result callback arrives in.
using RewardedResultCallback = engine::Callback<void(RewardedAdResult)>;
using InterstitialResultCallback = engine::Callback<void(InterstitialAdResult)>;

// The lambda bridges two callback types, the script's and the manager's. It captures the callback
// by value because the outcome can arrive on a later frame, when this parameter no longer exists.
inline void PlayRewarded(RewardedResultCallback callback) {
  // An empty callback goes on as nullptr; wrapped, it would look set to the manager and the lambda
  // would then call an empty callback. The explicit RewardedAdCallback gives both branches a
  // common type, which a capturing lambda and nullptr lack.
  RewardedAdManager::Play(callback ? RewardedAdCallback([callback](RewardedAdResult r) { callback(r); }) : nullptr);
}
// The same bridge as PlayRewarded, kept separate because the result enum and the manager's
// callback type differ.
inline void PlayInterstitial(InterstitialResultCallback callback) {
  InterstitialAdManager::Play(callback ? InterstitialAdCallback([callback](InterstitialAdResult r) { callback(r); }) : nullptr);
}
// The manager's function has the same name as the enum type; the PrivacyStatus alias keeps the two
// apart.
inline PrivacyStatus GetPrivacyStatus() { return MobAdsManager::PrivacyOptionsRequirementStatus(); }
inline bool GetRewardedPlaying() { return RewardedAdManager::isPlaying(); }
// Width and height are asked of the manager at each access, not stored here, so a script that lays
// out around the banner must read them again after a load; before the first one they are 0.
inline float GetBannerWidth() { return BannerAdManager::bannerAdWidth(); }
inline float GetBannerHeight() { return BannerAdManager::bannerAdHeight(); }
// preventTimes is a plain static variable, so it needs this getter and setter to be bound as a
// property.
inline int32_t GetPreventTimes() { return AppOpenAdManager::preventTimes; }
// Stores the value unchecked, zero and negatives included. It overwrites the counter that the
// managers also change, so a script that wants to add to it must read it first.
inline void SetPreventTimes(int32_t value) { AppOpenAdManager::preventTimes = value; }

// The events by the numbers the HostEvent objects of Ads.cs carry.
inline engine::ui::ListenerList<>& EventOf(int32_t id) {
  // Even ids are show events and odd ids close events, in the order rewarded, interstitial,
  // banner: 3 is the interstitial's close event. Ads.cs carries the same numbers, so renumbering a
  // case means changing both sides together.
  switch (id) {
    case 0: return RewardedAdManager::onShowEvent;
    case 1: return RewardedAdManager::onCloseEvent;
    case 2: return InterstitialAdManager::onShowEvent;
    case 3: return InterstitialAdManager::onCloseEvent;
    case 4: return BannerAdManager::onShowEvent;
    case 5: return BannerAdManager::onCloseEvent;
  }
  // An id outside 0 to 5 throws here, before any listener list is touched.
  throw script::NotSupportedError("no ad event " + std::to_string(id));
}
// EventOf returns a reference, so the listener joins the manager's own list and not a copy of it.
inline void AddListener(int32_t id, Action listener) { EventOf(id).AddListener(listener); }
// Only the list picked by the id is searched, so removal needs the id used when adding: a listener
// added under 0 is not found under 1.
inline void RemoveListener(int32_t id, Action listener) { EventOf(id).RemoveListener(listener); }

// The strings are the names scripts see, so PlayRewarded appears as RewardedAdManager.Play. Both
// Play members can share that name without counting as overloads, because IsDirect and ExternName
// compare the class too. A "?" after a parameter name marks it as one that may be null, as in
// "callback?" of ShowPrivacyOptionsForm. In the docs the first line is the summary, and later
// "name: text" lines should use the names from the parameter list.
inline constexpr auto table = std::make_tuple(
    Class{"MobAdsManager", "The ads SDK's start and the consent flow that comes before it."},
    Class{"RewardedAdManager", "Rewarded ads: ads the player chooses to watch for a reward."},
    Class{"InterstitialAdManager", "Interstitial ads: full-screen ads between moments of play."},
    Class{"BannerAdManager", "The banner ad along the top or bottom edge of the screen."},
    Class{"AppOpenAdManager", "The ad shown when the app comes back to the foreground."},
    Class{"AdEvents", "The listener lists behind the ad managers' events; scripts use the HostEvent fields instead."},
    Enum<PrivacyStatus, 3>{"Whether the consent module asks for a privacy options entry point.\nUnknown: the consent module has not said yet\nNotRequired: no privacy options entry point is needed\nRequired: the game must offer a way to the privacy options",
                           {{"Unknown", PrivacyStatus::Unknown}, {"NotRequired", PrivacyStatus::NotRequired}, {"Required", PrivacyStatus::Required}}},
    Static<&MobAdsManager::StartConsentRequest>{"MobAdsManager", "StartConsentRequest", "",
                                                "Runs the consent flow (update, form if required); every way through it starts the ads SDK."},
    Static<&MobAdsManager::IsShowPrivacyOptions>{"MobAdsManager", "IsShowPrivacyOptions", "", "True when privacy options are to be offered.\nreturns: whether to offer the privacy options"},
    Static<&MobAdsManager::ShowPrivacyOptionsForm>{"MobAdsManager", "ShowPrivacyOptionsForm", "callback?",
                                                   "Shows the privacy options form; the callback (may be null) runs when it is done.\ncallback: called once the form is done, with its error or null; null for none"},
    Static<&MobAdsManager::ResetConsent>{"MobAdsManager", "ResetConsent", "", "Resets the stored consent information."},
    Static<&MobAdsManager::initializedMobAds>{"MobAdsManager", "initializedMobAds", "", "Starts the ads SDK unless it has started."},
    Property<&GetPrivacyStatus>{"MobAdsManager", "PrivacyOptionsRequirementStatus", "The consent module's privacy options requirement."},
    Static<&PlayRewarded>{"RewardedAdManager", "Play", "callback",
                          "Plays the oldest ready rewarded ad; NOT_READY or PLAYING at once, else the outcome on the frame after the close.\ncallback: told how the play ended"},
    Static<&RewardedAdManager::CanShowAd>{"RewardedAdManager", "CanShowAd", "", "Whether a pooled rewarded ad can be shown.\nreturns: true when an ad is ready"},
    Property<&GetRewardedPlaying>{"RewardedAdManager", "isPlaying", "True while a rewarded ad plays."},
    Static<&PlayInterstitial>{"InterstitialAdManager", "Play", "callback",
                              "Plays the oldest ready interstitial; NOT_READY or PLAYING at once, else the outcome on the frame after the close.\ncallback: told how the play ended"},
    Static<&InterstitialAdManager::CanShowAd>{"InterstitialAdManager", "CanShowAd", "", "Whether a pooled interstitial can be shown.\nreturns: true when an ad is ready"},
    Static<&BannerAdManager::Show>{"BannerAdManager", "Show", "isBottom",
                                   "Shows the banner at the bottom (true) or top edge, or moves the one shown; before the ads start it shows at the bottom once they do.\nisBottom: true for the bottom edge, false for the top"},
    Static<&BannerAdManager::Close>{"BannerAdManager", "Close", "", "Removes the banner."},
    Property<&GetBannerWidth>{"BannerAdManager", "bannerAdWidth", "Width in pixels of the banner at its last load (0 before)."},
    Property<&GetBannerHeight>{"BannerAdManager", "bannerAdHeight", "Height in pixels of the banner at its last load (0 before)."},
    Static<&AppOpenAdManager::Show>{"AppOpenAdManager", "Show", "",
                                    "Shows the loaded app-open ad, unless preventTimes is positive (then it only counts down)."},
    Property<&GetPreventTimes, &SetPreventTimes>{"AppOpenAdManager", "preventTimes",
                                                 "App-open suppression counter; raised when a rewarded or interstitial ad opens. May be negative."},
    Static<&AddListener>{"AdEvents", "AddListener", "eventId, listener", "Used by the ad managers' HostEvent objects; not for scripts.\neventId: which ad event\nlistener: the method called each time it is raised"},
    Static<&RemoveListener>{"AdEvents", "RemoveListener", "eventId, listener", "Used by the ad managers' HostEvent objects; not for scripts.\neventId: which ad event\nlistener: the method no longer called"});

}  // namespace script_bindings::ads
