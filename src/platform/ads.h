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
// must do: platform/stub/ads_stub.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ads {

// Why a load or a show failed.
struct AdFailure {
  int code = 0;
  std::string domain;
  std::string message;
  std::string ToString() const;
};

// The revenue of one impression, as the paid event reports it.
struct ImpressionValue {
  enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
  Precision precision = Precision::Unknown;
  int64_t valueMicros = 0;
  std::string currencyCode;
};

// What the user earned by watching a rewarded ad to the end.
struct EarnedReward {
  std::string type;
  double amount = 0;
};

// Targeting of one request; the host only ever sends the default request.
struct RequestOptions {};

// Start-up status per mediation adapter; the host does not look at it.
struct StartStatus {
  struct Adapter {
    std::string name;
    bool ready = false;
    std::string description;
  };
  std::vector<Adapter> adapters;
};

// Starts the SDK. `onComplete` runs once the SDK is ready (on the frame thread, as everything here).
void Initialize(std::function<void(const StartStatus&)> onComplete);

// The events of one full-screen ad. Set them before Show; each runs on the frame thread.
struct FullScreenEvents {
  std::function<void()> opened;
  std::function<void(const AdFailure&)> failedToShow;
  std::function<void(const ImpressionValue&)> paid;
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

class LoadedRewardedAd : public FullScreenAd {
 public:
  // `onReward` runs when the user has earned the reward.
  virtual void Show(std::function<void(const EarnedReward&)> onReward) = 0;
};

class LoadedInterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

class LoadedAppOpenAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};

// A load completes with an ad, or with no ad and the load error.
template <class Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdFailure> error)>;

void LoadRewardedAd(const std::string& adUnitId, const RequestOptions& request, LoadCompletion<LoadedRewardedAd> onComplete);
void LoadInterstitialAd(const std::string& adUnitId, const RequestOptions& request, LoadCompletion<LoadedInterstitialAd> onComplete);
void LoadAppOpenAd(const std::string& adUnitId, const RequestOptions& request, LoadCompletion<LoadedAppOpenAd> onComplete);

// Banner sizes are in density-independent units as the SDK gives them; a loaded banner slot tells
// its size in pixels.
struct BannerSize {
  int width = 0;
  int height = 0;
};
// The width that fills the screen.
inline constexpr int kScreenWidth = -1;
// The anchored adaptive banner size for portrait orientation at the given width.
BannerSize AdaptiveBannerSize(int width);

enum class BannerEdge { Top, Bottom };

struct BannerEvents {
  std::function<void()> loaded;
  std::function<void(const AdFailure&)> failedToLoad;
  std::function<void()> opened;  // the full-screen page a click on the banner opened
  std::function<void()> closed;  // that page closed
  std::function<void(const ImpressionValue&)> paid;
  std::function<void()> clicked;
};

// One banner slot (the SDK's banner view) at an edge of the screen. Every loaded ad (the first
// and each refresh) raises `loaded`. After Destroy nothing shows and no event comes.
class BannerSlot {
 public:
  virtual ~BannerSlot() = default;
  virtual void LoadAd(const RequestOptions& request) = 0;
  virtual void SetPosition(BannerEdge position) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  // Size of the loaded banner in pixels; 0 before the first load.
  virtual float GetWidthInPixels() const = 0;
  virtual float GetHeightInPixels() const = 0;
  BannerEvents events;
};

std::shared_ptr<BannerSlot> CreateBannerSlot(const std::string& adUnitId, BannerSize size, BannerEdge position);

namespace consent {

// Why a consent step failed; ToString is the module's own text of the error.
struct ConsentError {
  int code = 0;
  std::string message;
  std::string ToString() const;
};
using Completion = std::function<void(std::optional<ConsentError> error)>;

enum class PrivacyOptionsRequirementStatus : int32_t { Unknown = 0, NotRequired = 1, Required = 2 };
const char* StatusName(PrivacyOptionsRequirementStatus status);

// A consent request; the default has no under-age tag and no debug settings.
struct ConsentRequest {
  bool tagForUnderAgeOfConsent = false;
};

// Whether ads may be requested under the consent gathered so far.
bool CanRequestAds();
void Update(const ConsentRequest& request, Completion onComplete);
void LoadAndShowConsentFormIfRequired(Completion onComplete);
void Reset();
PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus();
void ShowPrivacyOptionsForm(Completion onComplete);

}  // namespace consent

}  // namespace platform::ads
