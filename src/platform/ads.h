#pragma once
// Mobile ads SDK and its consent module: SDK start, rewarded, interstitial and app-open ads,
// banner views, and the user-consent flow.
//
// Threads: a real SDK calls back on threads of its own. A backend never hands such a call to the
// host directly: every completion and every event is posted to engine::MainThread and runs on the
// frame thread when the frame loop drains that queue, once per frame. So the host's handlers always
// run on the frame thread, never inside the operation that caused them, and an ad that the host has
// destroyed reports nothing any more. All operations here are called on the frame thread.
//
// Desktop: platform/desktop/ads_desktop.cpp on a simulated ad network; what an Android backend
// writes: platform/template/ads_template.cpp.txt.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ads {

// Why a load or a show failed.
struct AdError {
  int code = 0;
  std::string domain;
  std::string message;
  std::string ToString() const;
};

// The revenue of one impression, as the paid event reports it.
struct AdValue {
  enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
  Precision precision = Precision::Unknown;
  int64_t valueMicros = 0;
  std::string currencyCode;
};

// What the user earned by watching a rewarded ad to the end.
struct Reward {
  std::string type;
  double amount = 0;
};

// Targeting of one request; the host only ever sends the default request.
struct AdRequest {};

// Start-up status per mediation adapter; the host does not look at it.
struct InitializationStatus {
  struct Adapter {
    std::string name;
    bool ready = false;
    std::string description;
  };
  std::vector<Adapter> adapters;
};

// Starts the SDK. `onComplete` runs once the SDK is ready (on the frame thread, as everything here).
void Initialize(std::function<void(const InitializationStatus&)> onComplete);

// The events of one full-screen ad. Set them before Show; each runs on the frame thread.
struct FullScreenEvents {
  std::function<void()> opened;
  std::function<void(const AdError&)> failedToShow;
  std::function<void(const AdValue&)> paid;
  std::function<void()> clicked;
  std::function<void()> closed;
};

// One loaded full-screen ad. It can be shown once, until it expires; Destroy releases it in the
// SDK, after which it can no longer be shown and raises no event.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual bool CanShow() const = 0;
  virtual void Destroy() = 0;
  FullScreenEvents events;
};

class RewardedAd : public FullScreenAd {
 public:
  // `onReward` runs when the user has earned the reward.
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class AppOpenAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

// A load completes with an ad, or with no ad and the load error.
template <class Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request, LoadCompletion<RewardedAd> onComplete);
void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request, LoadCompletion<InterstitialAd> onComplete);
void LoadAppOpenAd(const std::string& adUnitId, const AdRequest& request, LoadCompletion<AppOpenAd> onComplete);

// Banner sizes are in density-independent units as the SDK gives them; a loaded banner view tells
// its size in pixels.
struct AdSize {
  int width = 0;
  int height = 0;
};
// The width that fills the screen.
inline constexpr int kFullWidth = -1;
// The anchored adaptive banner size for portrait orientation at the given width.
AdSize AnchoredAdaptiveBannerSizePortrait(int width);

enum class AdPosition { Top, Bottom };

struct BannerEvents {
  std::function<void()> loaded;
  std::function<void(const AdError&)> failedToLoad;
  std::function<void()> opened;  // the full-screen page a click on the banner opened
  std::function<void()> closed;  // that page closed
  std::function<void(const AdValue&)> paid;
  std::function<void()> clicked;
};

// One banner view at an edge of the screen. Every loaded ad (the first and each refresh) raises
// `loaded`. After Destroy nothing shows and no event comes.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void SetPosition(AdPosition position) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  // Size of the loaded banner in pixels; 0 before the first load.
  virtual float GetWidthInPixels() const = 0;
  virtual float GetHeightInPixels() const = 0;
  BannerEvents events;
};

std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position);

namespace consent {

// Why a consent step failed; ToString is the module's own text of the error.
struct FormError {
  int code = 0;
  std::string message;
  std::string ToString() const;
};
using Completion = std::function<void(std::optional<FormError> error)>;

enum class PrivacyOptionsRequirementStatus : int32_t { Unknown = 0, NotRequired = 1, Required = 2 };
const char* StatusName(PrivacyOptionsRequirementStatus status);

// A consent request; the default has no under-age tag and no debug settings.
struct RequestParameters {
  bool tagForUnderAgeOfConsent = false;
};

// Whether ads may be requested under the consent gathered so far.
bool CanRequestAds();
void Update(const RequestParameters& request, Completion onComplete);
void LoadAndShowConsentFormIfRequired(Completion onComplete);
void Reset();
PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus();
void ShowPrivacyOptionsForm(Completion onComplete);

}  // namespace consent

}  // namespace platform::ads
