// Ads on a platform without an ads SDK: nothing loads, consent is not required, and ads may not be
// requested. Every completion and event still arrives on the frame thread, on a later frame, as a
// real backend's would. The desktop backend (platform/desktop/ads_desktop.cpp on the simulated
// network of platform/desktop/ad_network.cpp) is the worked example.
//
// What a real backend (an Android port wrapping the SDK through JNI) must do, because the ad
// managers rely on it:
//   - The SDK calls back on threads of its own (its UI thread, binder threads). Never call a host
//     callback or an ad's event from there: post it with engine::MainThread::Post, so it runs on
//     the frame thread when the frame loop drains the queue. One helper does the posting
//     (ToFrameThread below); every Java listener goes through it.
//   - A posted event finds its ad again on the frame thread by an id (a map from id to the live
//     C++ ad object), not by a pointer captured on the SDK's thread: an ad that the host destroyed
//     or released in between must report nothing.
//   - Destroy, and the ad object's destructor, release the SDK's ad (its global reference) and
//     remove it from that map. After Destroy, Show does nothing and CanShow is false.
//   - A load completes exactly once: with an ad and no error, or with no ad and the error. An SDK
//     error with no message still gets a non-empty message.
//   - Rewarded Show: the reward listener posts onReward; full-screen shows need the current
//     activity (platform::java::kPlayerClass).
//   - Banner sizes: AdaptiveBannerSize takes and gives density-independent units; kScreenWidth
//     means the screen width in pixels divided by the display density. A banner view's
//     GetWidthInPixels/GetHeightInPixels are read once its `loaded` event arrives.
//   - Consent: the completions follow the same thread rule. ConsentError::ToString is the SDK's own
//     text of its error object; StatusName gives "Unknown", "NotRequired", "Required".
//   - All calls into the backend come from the frame thread; JNI calls need the frame thread's
//     JNIEnv (with SDL2: SDL_AndroidGetJNIEnv()) and the activity.
#include "engine/main_thread.h"
#include "platform/ads.h"
#include "platform/stub/not_available.h"

namespace platform::ads {

namespace {

constexpr const char* kFacility = "ads";
// The code and domain of every failure here; a real SDK reports its own.
constexpr int kNotAvailableCode = -1;
constexpr const char* kDomain = "platform";

void ToFrameThread(std::function<void()> work) { engine::MainThread::Post(std::move(work)); }

AdFailure NotAvailable(const char* function) { return {kNotAvailableCode, kDomain, stub::NotAvailable(kFacility, function)}; }

template <class Ad>
void FailLoad(const char* function, LoadCompletion<Ad> onComplete) {
  AdFailure failure = NotAvailable(function);
  ToFrameThread([onComplete = std::move(onComplete), failure] {
    if (onComplete) onComplete(nullptr, failure);
  });
}

// A banner slot that never loads: each LoadAd ends in `failedToLoad` on a later frame, unless the
// slot was destroyed by then.
class UnavailableBannerSlot : public BannerSlot, public std::enable_shared_from_this<UnavailableBannerSlot> {
 public:
  void LoadAd(const RequestOptions&) override {
    AdFailure failure = NotAvailable("BannerSlot::LoadAd");
    ToFrameThread([weak = weak_from_this(), failure] {
      auto slot = weak.lock();
      if (slot && !slot->destroyed_ && slot->events.failedToLoad) slot->events.failedToLoad(failure);
    });
  }
  void SetPosition(BannerEdge) override {}
  void Show() override {}
  void Hide() override {}
  void Destroy() override { destroyed_ = true; }
  float GetWidthInPixels() const override { return 0; }
  float GetHeightInPixels() const override { return 0; }

 private:
  bool destroyed_ = false;
};

}  // namespace

std::string AdFailure::ToString() const {
  return "{ \"Code\": " + std::to_string(code) + ", \"Domain\": \"" + domain + "\", \"Message\": \"" + message + "\" }";
}

void Initialize(std::function<void(const StartStatus&)> onComplete) {
  stub::NotAvailable(kFacility, "Initialize");
  // Started with no adapters: the host goes on to its loads, which fail.
  ToFrameThread([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(StartStatus{});
  });
}

void LoadRewardedAd(const std::string&, const RequestOptions&, LoadCompletion<LoadedRewardedAd> onComplete) {
  FailLoad("LoadRewardedAd", std::move(onComplete));
}
void LoadInterstitialAd(const std::string&, const RequestOptions&, LoadCompletion<LoadedInterstitialAd> onComplete) {
  FailLoad("LoadInterstitialAd", std::move(onComplete));
}
void LoadAppOpenAd(const std::string&, const RequestOptions&, LoadCompletion<LoadedAppOpenAd> onComplete) {
  FailLoad("LoadAppOpenAd", std::move(onComplete));
}

BannerSize AdaptiveBannerSize(int) {
  stub::NotAvailable(kFacility, "AdaptiveBannerSize");
  return {};
}

std::shared_ptr<BannerSlot> CreateBannerSlot(const std::string&, BannerSize, BannerEdge) {
  stub::NotAvailable(kFacility, "CreateBannerSlot");
  return std::make_shared<UnavailableBannerSlot>();
}

namespace consent {

namespace {
constexpr const char* kFacility = "ads consent";

// Nothing to gather: each step completes without an error, on a later frame.
void CompleteWithoutError(const char* function, Completion onComplete) {
  stub::NotAvailable(kFacility, function);
  ToFrameThread([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(std::nullopt);
  });
}
}  // namespace

std::string ConsentError::ToString() const { return "ConsentError(code=" + std::to_string(code) + ", message=" + message + ")"; }

const char* StatusName(PrivacyOptionsRequirementStatus status) {
  switch (status) {
    case PrivacyOptionsRequirementStatus::Unknown: return "Unknown";
    case PrivacyOptionsRequirementStatus::NotRequired: return "NotRequired";
    case PrivacyOptionsRequirementStatus::Required: return "Required";
  }
  return "Unknown";
}

// No SDK, so no ad may be requested whatever consent says.
bool CanRequestAds() {
  stub::NotAvailable(kFacility, "CanRequestAds");
  return false;
}

void Update(const ConsentRequest&, Completion onComplete) { CompleteWithoutError("Update", std::move(onComplete)); }

void LoadAndShowConsentFormIfRequired(Completion onComplete) {
  CompleteWithoutError("LoadAndShowConsentFormIfRequired", std::move(onComplete));
}

void Reset() { stub::NotAvailable(kFacility, "Reset"); }

PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() {
  stub::NotAvailable(kFacility, "GetPrivacyOptionsRequirementStatus");
  return PrivacyOptionsRequirementStatus::NotRequired;
}

// There is no form to show: the completion carries the error.
void ShowPrivacyOptionsForm(Completion onComplete) {
  ConsentError error{kNotAvailableCode, stub::NotAvailable(kFacility, "ShowPrivacyOptionsForm")};
  ToFrameThread([onComplete = std::move(onComplete), error] {
    if (onComplete) onComplete(error);
  });
}

}  // namespace consent

}  // namespace platform::ads
