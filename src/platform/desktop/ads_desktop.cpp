// Desktop ads SDK: platform/ads.h on the simulated ad network. The network calls back on its own
// thread; every such call is posted to the frame thread here (ToFrameThread), in the one place, and
// finds its ad again there by id, so an ad destroyed in between reports nothing.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "engine/app_pause.h"
#include "engine/file_read.h"
#include "engine/frame_loop.h"
#include "engine/main_thread.h"
#include "engine/render/renderer.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "platform/ads.h"
#include "platform/desktop/ads_desktop.h"

namespace platform::ads {

// Renders one line for logs; code 3, domain "sim" and message "No fill" give { "Code": 3,
// "Domain": "sim", "Message": "No fill" }.
std::string AdFailure::ToString() const {
  return "{ \"Code\": " + std::to_string(code) + ", \"Domain\": \"" + domain + "\", \"Message\": \"" + message + "\" }";
}

namespace consent {
std::string ConsentError::ToString() const { return "ConsentError(code=" + std::to_string(code) + ", message=" + message + ")"; }

const char* StatusName(PrivacyOptionsRequirementStatus status) {
  switch (status) {
    case PrivacyOptionsRequirementStatus::Unknown: return "Unknown";
    case PrivacyOptionsRequirementStatus::NotRequired: return "NotRequired";
    case PrivacyOptionsRequirementStatus::Required: return "Required";
  }
  // Reached only by a value outside the enum, since the switch covers each named status.
  return "Unknown";
}
}  // namespace consent

namespace {

using sim::AdId;
using sim::Event;

// A base shared by full-screen ads of each format and by banners, so one map in Bridge can route
// events to them. Deliver runs on the frame thread, through Dispatch.
class Dispatchable {
 public:
  virtual ~Dispatchable() = default;
  virtual void Deliver(const Event& event) = 0;
};

struct Bridge {
  sim::Settings settings;
  std::unique_ptr<sim::Network> network;
  // Non-owning pointers: callers own the ads, and a Registration takes its entry out before its ad
  // is gone.
  std::map<AdId, Dispatchable*> live;  // frame thread only
  uint64_t generation = 0;              // bumped when Configure replaces the network
  bool hooked = false;
};

// Allocated once and never deleted, so an ad destroyed during program exit can still reach it from
// Registration::Release.
Bridge& B() {
  static auto* b = new Bridge;
  return *b;
}

void ToFrameThread(std::function<void()> work) { engine::MainThread::Post(std::move(work)); }

// An ad's entry in `live` and in the network it came from, released once; an ad of a network that
// Configure has replaced touches neither.
struct Registration {
  AdId id = 0;
  uint64_t generation = 0;
  bool released = false;
  // Must run on the frame thread because it writes `live`. The generation is recorded here so that
  // a later Configure can be noticed.
  Registration(AdId adId, Dispatchable* ad) : id(adId), generation(B().generation) { B().live[id] = ad; }
  ~Registration() { Release(); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  // Still an ad of the running network, not yet released.
  bool current() const { return !released && generation == B().generation; }
  // The flag is set before anything else, so a second call, such as Destroy followed by the
  // destructor, does nothing.
  void Release() {
    if (released) return;
    released = true;
    // Each network numbers its ads from 1 again, so after Configure an old ad 3 and a new ad 3 can
    // both exist. Without this check, releasing the old one would unregister and destroy the new
    // one.
    if (generation != B().generation) return;
    B().live.erase(id);
    if (B().network) B().network->Destroy(id);
  }
};

void Dispatch(AdId id, const Event& event) {
  auto it = B().live.find(id);
  // The iterator must not be used after Deliver: a handler may destroy the ad, which erases this
  // entry.
  if (it != B().live.end()) it->second->Deliver(event);
}

// Builds the network on first use from the settings held at that moment, so after Configure the
// next call here starts the replacement. Frame thread only.
sim::Network& Net() {
  auto& b = B();
  if (!b.network) {
    // The sink runs on the network's thread, so it takes the event by value and leaves the lookup
    // in `live` to the posted work.
    b.network = std::make_unique<sim::Network>(b.settings, [](AdId id, const Event& event) {
      ToFrameThread([id, event] { Dispatch(id, event); });
    });
    // The hook is added once and outlives the network. It looks the network up on each call
    // instead of capturing it, because Configure may have destroyed it and nothing may have built
    // the next one yet.
    if (!b.hooked) {
      b.hooked = true;
      engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Network, [] {
        if (B().network) B().network->Tick(desktop::Now());
      });
    }
  }
  return *b.network;
}

// On a phone a full-screen ad (or the page a banner click opens) covers the game's activity, so the
// app is paused while it is open and resumed when it closes; the game reacts to that (an app-open
// ad on resume), so the desktop does the same.
class PauseWhileOpen : public engine::PauseHold {
 public:
  PauseWhileOpen() : PauseHold("an ad covers it") {}
  void Open() { Begin(); }
  void Close() { End(); }
};

// The part shared by the three full-screen formats: Base is the public interface whose `events`
// the game fills in, and Dispatchable receives what the network reports.
template <class Base>
class SimFullScreenAd : public Base, public Dispatchable {
 public:
  explicit SimFullScreenAd(AdId id) : id_(id), registration_(id, this) {}
  ~SimFullScreenAd() override { Release(); }

  // The registration is asked first, so an ad of a replaced network answers false without its id
  // being looked up in the new one.
  bool CanShow() const override { return registration_.current() && Net().CanShow(id_, desktop::Now()); }
  void Destroy() override { Release(); }

  void Deliver(const Event& event) override {
    // Copies: a handler may destroy this ad (and so these events) while it runs.
    FullScreenEvents events = this->events;
    switch (event.kind) {
      case Event::Kind::Opened:
        pauseWhileOpen_.Open();
        if (events.opened) events.opened();
        break;
      case Event::Kind::FailedToShow: if (events.failedToShow) events.failedToShow(event.error); break;
      case Event::Kind::Paid: if (events.paid) events.paid(event.value); break;
      case Event::Kind::Clicked: if (events.clicked) events.clicked(); break;
      case Event::Kind::Closed: {
        // Being a local, it also survives a handler that destroys this ad; the ad's own guard is
        // then empty, so Release sends no second resume.
        PauseWhileOpen resume = std::move(pauseWhileOpen_);  // the app comes back after the handler
        if (events.closed) events.closed();
        break;
      }
      case Event::Kind::Rewarded:
        // Called through a copy, because the handler may destroy the ad or show it again, either
        // of which would replace or free onReward_ while it runs.
        if (auto reward = onReward_) reward(event.reward);
        break;
      default: break;
    }
  }

 protected:
  void ShowAd() {
    if (registration_.current()) Net().Show(id_, desktop::Now());
  }
  std::function<void(const EarnedReward&)> onReward_;

 private:
  // Resumes the app if this ad still has it paused, even when Configure has replaced the network,
  // and then gives up the registration. No Closed event is needed for that.
  void Release() {
    if (destroyed_) return;
    destroyed_ = true;
    pauseWhileOpen_.Close();
    registration_.Release();
  }
  AdId id_;
  Registration registration_;
  bool destroyed_ = false;
  PauseWhileOpen pauseWhileOpen_;
};

class SimRewardedAd : public SimFullScreenAd<LoadedRewardedAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;
  void Show(std::function<void(const EarnedReward&)> onReward) override {
    // Stored before the show is requested, so it is in place when the Rewarded event is delivered.
    onReward_ = std::move(onReward);
    ShowAd();
  }
};

class SimInterstitialAd : public SimFullScreenAd<LoadedInterstitialAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;
  void Show() override { ShowAd(); }
};

class SimAppOpenAd : public SimFullScreenAd<LoadedAppOpenAd> {
 public:
  using SimFullScreenAd::SimFullScreenAd;
  void Show() override { ShowAd(); }
};

// Starts a load and hands the result over on the frame thread. The ad object is created there too,
// not in the network's callback, because its constructor writes to `live`.
template <class Ad, class Sim>
void Load(sim::Format format, const std::string& adUnitId, LoadCompletion<Ad> onComplete) {
  Net().Load(format, adUnitId, desktop::Now(), [onComplete = std::move(onComplete)](AdId id, std::optional<AdFailure> error) {
    ToFrameThread([onComplete, id, error] {
      // With no one to receive the ad, no object is made for it.
      if (!onComplete) return;
      // An id of 0 counts as a failure even without an error, and then gets a general one, so the
      // handler receives either an ad or an error.
      if (error || !id)
        onComplete(nullptr, error ? error : AdFailure{0, "sim", "Internal error."});
      else
        onComplete(std::make_shared<Sim>(id), std::nullopt);
    });
  });
}

// The desktop screen stands for a phone 360 units across its shorter side, held upright or on its
// side.
constexpr double kShorterSideUnits = 360;
double Density() {
  engine::Vector2 screen = engine::ui::ScreenSize();
  double shorter = std::min(screen.x, screen.y);
  return shorter > 0 ? shorter / kShorterSideUnits : 1;
}
double ScreenUnits(float px) { return px / Density(); }

class SimBannerSlot : public BannerSlot, public Dispatchable {
 public:
  SimBannerSlot(const std::string& adUnitId, BannerSize size, BannerEdge position) {
    // Units to whole pixels: at density 3, a 320 x 50 banner becomes 960 x 150.
    int w = static_cast<int>(std::lround(size.width * Density())), h = static_cast<int>(std::lround(size.height * Density()));
    id_ = Net().CreateBanner(adUnitId, w, h, position);
    // Held by pointer because the id is known only once the network has created the banner, too
    // late for the initializer list.
    registration_ = std::make_unique<Registration>(id_, this);
  }
  ~SimBannerSlot() override { Destroy(); }

  void LoadAd(const RequestOptions&) override {
    if (registration_->current()) Net().LoadBanner(id_, desktop::Now());
  }
  void SetPosition(BannerEdge position) override {
    if (registration_->current()) Net().SetBannerPosition(id_, position);
  }
  void Show() override {
    if (registration_->current()) Net().SetBannerVisible(id_, true);
  }
  void Hide() override {
    if (registration_->current()) Net().SetBannerVisible(id_, false);
  }
  void Destroy() override {
    if (destroyed_) return;
    destroyed_ = true;
    pauseWhileOpen_.Close();
    registration_->Release();
  }
  // Zero until the first BannerLoaded event; a failed load leaves the last size in place.
  float GetWidthInPixels() const override { return width_; }
  float GetHeightInPixels() const override { return height_; }

  void Deliver(const Event& event) override {
    // Copied for the same reason as in the full-screen ads: a handler may destroy this slot while
    // it runs.
    BannerEvents events = this->events;
    switch (event.kind) {
      case Event::Kind::BannerLoaded:
        width_ = static_cast<float>(event.widthPx);
        height_ = static_cast<float>(event.heightPx);
        if (events.loaded) events.loaded();
        break;
      case Event::Kind::BannerFailedToLoad: if (events.failedToLoad) events.failedToLoad(event.error); break;
      case Event::Kind::Opened:
        pauseWhileOpen_.Open();
        if (events.opened) events.opened();
        break;
      case Event::Kind::Closed: {
        // Resumes the app after the closed handler returns, even if that handler destroyed the
        // slot.
        PauseWhileOpen resume = std::move(pauseWhileOpen_);
        if (events.closed) events.closed();
        break;
      }
      case Event::Kind::Paid: if (events.paid) events.paid(event.value); break;
      case Event::Kind::Clicked: if (events.clicked) events.clicked(); break;
      default: break;
    }
  }

 private:
  AdId id_ = 0;
  std::unique_ptr<Registration> registration_;
  bool destroyed_ = false;
  float width_ = 0, height_ = 0;
  PauseWhileOpen pauseWhileOpen_;
};

// Carries the three consent calls that share a signature, passed as a member pointer, and moves
// each answer from the network's thread to the frame thread.
void ConsentCall(void (sim::Network::*call)(double, sim::Network::ConsentDone), consent::Completion onComplete) {
  (Net().*call)(desktop::Now(), [onComplete = std::move(onComplete)](std::optional<consent::ConsentError> error) {
    ToFrameThread([onComplete, error] {
      if (onComplete) onComplete(error);
    });
  });
}

}  // namespace

void Initialize(std::function<void(const StartStatus&)> onComplete) {
  Net().Start(desktop::Now(), [onComplete = std::move(onComplete)] {
    // The status is built on the frame thread once the network reports its start, and lists the
    // simulated network as the one adapter, ready.
    ToFrameThread([onComplete] {
      StartStatus status;
      status.adapters.push_back({"sim.SimulatedAdNetwork", true, "Simulated"});
      if (onComplete) onComplete(status);
    });
  });
}

void LoadRewardedAd(const std::string& adUnitId, const RequestOptions&, LoadCompletion<LoadedRewardedAd> onComplete) {
  Load<LoadedRewardedAd, SimRewardedAd>(sim::Format::Rewarded, adUnitId, std::move(onComplete));
}
void LoadInterstitialAd(const std::string& adUnitId, const RequestOptions&, LoadCompletion<LoadedInterstitialAd> onComplete) {
  Load<LoadedInterstitialAd, SimInterstitialAd>(sim::Format::Interstitial, adUnitId, std::move(onComplete));
}
void LoadAppOpenAd(const std::string& adUnitId, const RequestOptions&, LoadCompletion<LoadedAppOpenAd> onComplete) {
  Load<LoadedAppOpenAd, SimAppOpenAd>(sim::Format::AppOpen, adUnitId, std::move(onComplete));
}

BannerSize AdaptiveBannerSize(int width) {
  engine::Vector2 screen = engine::ui::ScreenSize();
  int w = width == kScreenWidth ? static_cast<int>(std::lround(ScreenUnits(screen.x))) : std::max(0, width);
  // Adaptive banners are about a sixth of their width tall, within the network's 50 to 90 units;
  // a screen held on its side gives a banner no taller than its shorter side held upright would.
  double across = std::min<double>(w, ScreenUnits(screen.y));
  int h = std::clamp(static_cast<int>(std::lround(across * 0.15625)), 50, 90);
  return {w, h};
}

std::shared_ptr<BannerSlot> CreateBannerSlot(const std::string& adUnitId, BannerSize size, BannerEdge position) {
  return std::make_shared<SimBannerSlot>(adUnitId, size, position);
}

namespace consent {
bool CanRequestAds() { return Net().CanRequestAds(); }
void Update(const ConsentRequest&, Completion onComplete) { ConsentCall(&sim::Network::UpdateConsent, std::move(onComplete)); }
void LoadAndShowConsentFormIfRequired(Completion onComplete) {
  ConsentCall(&sim::Network::LoadAndShowConsentFormIfRequired, std::move(onComplete));
}
void Reset() { Net().ResetConsent(); }
PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() { return Net().requirementStatus(); }
void ShowPrivacyOptionsForm(Completion onComplete) { ConsentCall(&sim::Network::ShowPrivacyOptionsForm, std::move(onComplete)); }
}  // namespace consent

namespace desktop {

// Call on the frame thread. The new network is not started here but by the next call to Net(),
// which reads the settings stored now.
void Configure(const sim::Settings& settings) {
  auto& b = B();
  b.settings = settings;
  // Ads of the old network keep their objects but report nothing and release nothing any more.
  b.live.clear();
  // Makes every existing Registration stale, so old ads skip their network calls from here on.
  ++b.generation;
  b.network.reset();
}

sim::Settings ReadSteeringFile(const std::string& path) {
  auto text = engine::ReadWholeFile(path);
  if (!text) throw std::invalid_argument("ads steering file " + path + ": cannot be read");
  try {
    return sim::ParseSettings(*text);
  } catch (const std::invalid_argument& e) {
    // Rethrown with the path in front, so the message names both the file and the bad field; an
    // unreadable file raises the same exception type.
    throw std::invalid_argument("ads steering file " + path + ": " + e.what());
  }
}

sim::Network& network() { return Net(); }
std::thread::id networkThread() { return Net().threadId(); }
// The one clock passed to the network. Being unscaled, it keeps ads loading and closing when the
// game's time scale is changed.
double Now() { return engine::Time::unscaledTimeAsDouble(); }

}  // namespace desktop

}  // namespace platform::ads
