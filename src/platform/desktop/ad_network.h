#pragma once
// A simulated ad network, the desktop's stand-in for a mobile ads SDK and its consent module.
//
// Deterministic: every outcome (fill or no fill, show failure, consent answers) is decided when the
// request is made, from the settings and a seeded generator, in request order. Time is whatever the
// caller passes in (the frame loop's unscaled time), never the wall clock. Like a real SDK it calls
// back on a thread of its own: Tick(now) lets that thread fire everything due up to `now` and
// returns once it has, so a run is the same on every machine however its threads are scheduled.
//
// Knows nothing of the engine; platform/desktop/ads_desktop.cpp puts it behind platform/ads.h.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads.h"

namespace platform::ads::sim {

enum class Format { Rewarded, Interstitial, AppOpen, Banner };
inline constexpr int kFormatCount = 4;
const char* FormatName(Format format);

struct FormatSettings {
  double fillRate = 1.0;            // share of loads that fill, after the scripted ones
  std::vector<std::string> loads;   // scripted outcomes in order: "fill", or the load error's message
  double loadLatency = 0.5;         // seconds from request to completion
  double expirySeconds = 3600;      // a loaded ad can be shown this long
  std::vector<std::string> shows;   // scripted show outcomes in order: "ok", or the show error's message
  bool paid = true;                 // whether an impression reports its paid event
  double paidDelay = 0.2;           // seconds after opening (rewarded: its openSeconds unless given)
  double openSeconds = 5;           // how long a full-screen ad (a banner: its page) stays open headless
  double refreshSeconds = 0;        // banners: load a new ad this often (0: never)
};

struct ConsentSettings {
  consent::PrivacyOptionsRequirementStatus requirement = consent::PrivacyOptionsRequirementStatus::NotRequired;
  bool canRequestAdsBeforeUpdate = false;
  std::optional<std::string> updateError;       // the update fails with this message
  std::optional<std::string> formError;         // the consent form fails with this message
  std::optional<std::string> privacyFormError;  // the privacy options form fails with this message
  double latency = 0.2;
};

struct Settings {
  uint32_t seed = 1;
  double startLatency = 0.1;
  FormatSettings formats[kFormatCount];
  ConsentSettings consent;
  bool autoClose = true;  // full-screen ads close by themselves after openSeconds (no one to click)

  // A rewarded ad pays (the event its reward follows) once watched through.
  Settings() { of(Format::Rewarded).paidDelay = of(Format::Rewarded).openSeconds; }

  FormatSettings& of(Format f) { return formats[static_cast<int>(f)]; }
  const FormatSettings& of(Format f) const { return formats[static_cast<int>(f)]; }
};

// The steering file's JSON; throws std::invalid_argument naming the first bad field.
Settings ParseSettings(const std::string& jsonText);

using AdId = uint64_t;

struct Event {
  enum class Kind { Opened, FailedToShow, Paid, Clicked, Closed, Rewarded, BannerLoaded, BannerFailedToLoad };
  Kind kind = Kind::Opened;
  AdFailure error;
  ImpressionValue value;
  EarnedReward reward;
  int widthPx = 0, heightPx = 0;  // BannerLoaded
};

// What the simulated screen shows; the desktop view draws it.
struct ScreenState {
  AdId fullScreen = 0;  // 0: no full-screen ad
  Format fullScreenFormat = Format::Rewarded;
  bool landingPage = false;  // the page a banner click opened
  std::string adUnitId;
  double openedAt = 0;
  double openSeconds = 0;
  bool paid = false;  // the full-screen ad's paid event has come
  // Seconds after opening from which the close button works: the countdown's end, or for a
  // rewarded ad (which then ends unrewarded) its first seconds.
  double closableAfter() const {
    if (fullScreenFormat != Format::Rewarded || landingPage) return openSeconds;
    return std::min(openSeconds, kRewardedSkipAfterSeconds);
  }
  static constexpr double kRewardedSkipAfterSeconds = 2;
  AdId banner = 0;  // 0: no banner on screen
  BannerEdge bannerPosition = BannerEdge::Bottom;
  int bannerWidthPx = 0, bannerHeightPx = 0;
};

class Network {
 public:
  using EventSink = std::function<void(AdId, const Event&)>;
  using LoadDone = std::function<void(AdId ad, std::optional<AdFailure> error)>;
  using ConsentDone = std::function<void(std::optional<consent::ConsentError>)>;

  // Per-ad events go to `sink`, on the network's thread.
  Network(Settings settings, EventSink sink);
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // Fires, on the network's thread, everything due at or before `now`; returns when done.
  void Tick(double now);
  std::thread::id threadId() const { return thread_.get_id(); }
  // How many ticks woke the network's thread: one with nothing due leaves it asleep.
  uint64_t wakes() const {
    std::lock_guard lock(mutex_);
    return wakes_;
  }

  void Start(double now, std::function<void()> done);
  void Load(Format format, const std::string& adUnitId, double now, LoadDone done);
  bool CanShow(AdId ad, double now) const;
  void Show(AdId ad, double now);
  void Destroy(AdId ad);

  AdId CreateBanner(const std::string& adUnitId, int widthPx, int heightPx, BannerEdge position);
  void LoadBanner(AdId banner, double now);
  void SetBannerPosition(AdId banner, BannerEdge position);
  void SetBannerVisible(AdId banner, bool visible);

  // What a user does on the screen: the close button, a click on the ad or the banner.
  bool PressClose(double now);
  bool PressFullScreenAd(double now);
  bool PressBanner(double now);
  ScreenState screen() const;

  bool CanRequestAds() const;
  consent::PrivacyOptionsRequirementStatus requirementStatus() const;
  void UpdateConsent(double now, ConsentDone done);
  void LoadAndShowConsentFormIfRequired(double now, ConsentDone done);
  void ResetConsent();
  void ShowPrivacyOptionsForm(double now, ConsentDone done);

 private:
  struct Ad {
    Format format = Format::Rewarded;
    std::string adUnitId;
    double loadedAt = 0;
    bool loaded = false, used = false, destroyed = false;
    // Banners.
    int widthPx = 0, heightPx = 0;
    BannerEdge position = BannerEdge::Bottom;
    bool visible = true;
    uint64_t loadSerial = 0;
  };
  struct Due {
    double at;
    uint64_t seq;
    std::function<void()> fire;
    bool operator>(const Due& o) const { return at != o.at ? at > o.at : seq > o.seq; }
  };

  void Run();
  // Called with mutex_ held.
  void Schedule(double at, std::function<void()> fire);
  void ScheduleEvent(double at, AdId ad, Event event);
  bool DrawFill(Format format, std::string* errorMessage);
  std::optional<std::string> DrawShowFailure(Format format);
  void ScheduleBannerLoad(AdId banner, double now);
  void CloseLocked(double now);

  Settings settings_;
  EventSink sink_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
  uint64_t seq_ = 0;
  double target_ = -1, reached_ = -1;
  uint64_t wakes_ = 0;
  bool stop_ = false;
  std::mt19937 random_;
  size_t scripted_[kFormatCount] = {};
  size_t scriptedShows_[kFormatCount] = {};
  std::map<AdId, Ad> ads_;
  AdId nextId_ = 1;
  ScreenState screen_;
  consent::PrivacyOptionsRequirementStatus requirement_ = consent::PrivacyOptionsRequirementStatus::Unknown;
  bool canRequestAds_ = false;
  std::thread thread_;
};

}  // namespace platform::ads::sim
