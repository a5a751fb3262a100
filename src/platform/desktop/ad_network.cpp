#include "platform/desktop/ad_network.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "engine/json_fields.h"

namespace platform::ads::sim {

using consent::PrivacyOptionsRequirementStatus;

const char* FormatName(Format f) {
  switch (f) {
    case Format::Rewarded: return "rewarded";
    case Format::Interstitial: return "interstitial";
    case Format::AppOpen: return "appOpen";
    case Format::Banner: return "banner";
  }
  return "unknown";
}

namespace {

using nlohmann::json;
using engine::json_fields::CheckKeys;
using engine::json_fields::Fail;
using engine::json_fields::Find;
using engine::json_fields::ReadBool;
using engine::json_fields::ReadNumber;

// A list of outcomes: each `good` or an error message to fail with.
std::vector<std::string> Outcomes(const json& object, std::string_view where, const char* key, const char* good) {
  std::vector<std::string> out;
  const json* v = Find(object, key);
  if (!v) return out;
  if (!v->is_array()) Fail(where, key, std::string("must be a list of \"") + good + "\" or error messages");
  for (size_t i = 0; i < v->size(); ++i) {
    const json& outcome = (*v)[i];
    if (!outcome.is_string() || outcome.get_ref<const std::string&>().empty())
      Fail(where, std::string(key) + "[" + std::to_string(i) + "]", std::string("must be \"") + good + "\" or a non-empty error message");
    out.push_back(outcome.get<std::string>());
  }
  return out;
}

std::optional<std::string> OptionalMessage(const json& object, std::string_view where, const char* key) {
  const json* v = Find(object, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string() || v->get_ref<const std::string&>().empty()) Fail(where, key, "must be null or a non-empty error message");
  return v->get<std::string>();
}

constexpr double kDay = 86400;

FormatSettings ParseFormat(const json& object, std::string_view where, Format format) {
  bool banner = format == Format::Banner;
  FormatSettings f = Settings().of(format);
  if (banner)
    CheckKeys(object, where, {"fillRate", "loads", "loadLatency", "paid", "openSeconds", "refreshSeconds"});
  else
    CheckKeys(object, where, {"fillRate", "loads", "loadLatency", "expirySeconds", "shows", "paid", "paidDelay", "openSeconds"});
  ReadNumber(object, where, "fillRate", f.fillRate, 0, 1);
  f.loads = Outcomes(object, where, "loads", "fill");
  ReadNumber(object, where, "loadLatency", f.loadLatency, 0, kDay);
  ReadNumber(object, where, "expirySeconds", f.expirySeconds, 0, 30 * kDay);
  f.shows = Outcomes(object, where, "shows", "ok");
  ReadBool(object, where, "paid", f.paid);
  ReadNumber(object, where, "paidDelay", f.paidDelay, 0, kDay);
  ReadNumber(object, where, "openSeconds", f.openSeconds, 0, kDay);
  // A rewarded ad pays when it has been watched through, unless the file says otherwise.
  if (format == Format::Rewarded && !object.contains("paidDelay")) f.paidDelay = f.openSeconds;
  ReadNumber(object, where, "refreshSeconds", f.refreshSeconds, 0, kDay);
  return f;
}

AdFailure NoFill() { return {3, "sim", "No fill."}; }

}  // namespace

Settings ParseSettings(const std::string& jsonText) {
  json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded()) throw std::invalid_argument("not valid JSON");
  Settings s;
  CheckKeys(root, "ads", {"seed", "startLatency", "rewarded", "interstitial", "appOpen", "banner", "consent"});
  double seed = s.seed;
  ReadNumber(root, "ads", "seed", seed, 0, 4294967295.0);
  s.seed = static_cast<uint32_t>(seed);
  ReadNumber(root, "ads", "startLatency", s.startLatency, 0, kDay);
  for (int i = 0; i < kFormatCount; ++i) {
    auto f = static_cast<Format>(i);
    if (root.contains(FormatName(f))) s.formats[i] = ParseFormat(root[FormatName(f)], FormatName(f), f);
  }
  if (root.contains("consent")) {
    const json& c = root["consent"];
    CheckKeys(c, "consent", {"requirement", "canRequestAdsBeforeUpdate", "updateError", "formError", "privacyFormError", "latency"});
    using Status = PrivacyOptionsRequirementStatus;
    engine::json_fields::ReadChoice<Status>(c, "consent", "requirement",
                                            {{consent::StatusName(Status::Unknown), Status::Unknown},
                                             {consent::StatusName(Status::NotRequired), Status::NotRequired},
                                             {consent::StatusName(Status::Required), Status::Required}},
                                            s.consent.requirement);
    ReadBool(c, "consent", "canRequestAdsBeforeUpdate", s.consent.canRequestAdsBeforeUpdate);
    s.consent.updateError = OptionalMessage(c, "consent", "updateError");
    s.consent.formError = OptionalMessage(c, "consent", "formError");
    s.consent.privacyFormError = OptionalMessage(c, "consent", "privacyFormError");
    ReadNumber(c, "consent", "latency", s.consent.latency, 0, kDay);
  }
  return s;
}

Network::Network(Settings settings, EventSink sink)
    : settings_(std::move(settings)), sink_(std::move(sink)), random_(settings_.seed), canRequestAds_(settings_.consent.canRequestAdsBeforeUpdate) {
  thread_ = std::thread([this] { Run(); });
}

Network::~Network() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Network::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || target_ > reached_; });
    if (stop_) return;
    double target = target_;
    // Events scheduled while firing (a paid event after an opening) run in the same tick when due.
    while (!due_.empty() && due_.top().at <= target) {
      auto fire = due_.top().fire;
      due_.pop();
      lock.unlock();
      fire();
      lock.lock();
    }
    reached_ = target;
    done_.notify_all();
  }
}

void Network::Tick(double now) {
  std::unique_lock lock(mutex_);
  if (now <= reached_) return;
  target_ = now;
  wake_.notify_all();
  done_.wait(lock, [&] { return reached_ >= now || stop_; });
}

void Network::Schedule(double at, std::function<void()> fire) { due_.push({at, seq_++, std::move(fire)}); }

void Network::ScheduleEvent(double at, AdId ad, Event event) {
  Schedule(at, [this, ad, event] {
    {
      std::lock_guard lock(mutex_);
      auto it = ads_.find(ad);
      if (it == ads_.end() || it->second.destroyed) return;  // a destroyed ad reports nothing
      if (event.kind == Event::Kind::Paid) {
        // A full-screen ad pays while it is shown: one closed before then never does.
        if (screen_.fullScreen != ad) return;
        screen_.paid = true;
      }
    }
    sink_(ad, event);
  });
}

void Network::Start(double now, std::function<void()> done) {
  std::lock_guard lock(mutex_);
  Schedule(now + settings_.startLatency, std::move(done));
}

bool Network::DrawFill(Format format, std::string* errorMessage) {
  auto& f = settings_.of(format);
  size_t& next = scripted_[static_cast<int>(format)];
  if (next < f.loads.size()) {
    const std::string& outcome = f.loads[next++];
    if (outcome == "fill") return true;
    *errorMessage = outcome;
    return false;
  }
  bool fill = std::uniform_real_distribution<double>(0, 1)(random_) < f.fillRate;
  if (!fill) *errorMessage = NoFill().message;
  return fill;
}

std::optional<std::string> Network::DrawShowFailure(Format format) {
  auto& f = settings_.of(format);
  size_t& next = scriptedShows_[static_cast<int>(format)];
  if (next >= f.shows.size()) return std::nullopt;
  const std::string& outcome = f.shows[next++];
  if (outcome == "ok") return std::nullopt;
  return outcome;
}

void Network::Load(Format format, const std::string& adUnitId, double now, LoadDone done) {
  std::lock_guard lock(mutex_);
  std::string message;
  bool fill = DrawFill(format, &message);
  double at = now + settings_.of(format).loadLatency;
  if (!fill) {
    Schedule(at, [done = std::move(done), message] { done(0, AdFailure{3, "sim", message}); });
    return;
  }
  AdId id = nextId_++;
  Ad ad;
  ad.format = format;
  ad.adUnitId = adUnitId;
  ads_[id] = ad;
  Schedule(at, [this, id, at, done = std::move(done)] {
    {
      std::lock_guard lock(mutex_);
      ads_[id].loaded = true;
      ads_[id].loadedAt = at;
    }
    done(id, std::nullopt);
  });
}

bool Network::CanShow(AdId id, double now) const {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end()) return false;
  const Ad& ad = it->second;
  return ad.loaded && !ad.used && !ad.destroyed && now < ad.loadedAt + settings_.of(ad.format).expirySeconds;
}

void Network::Show(AdId id, double now) {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end() || it->second.destroyed) return;  // nobody is listening any more
  Ad& ad = it->second;
  const FormatSettings& f = settings_.of(ad.format);
  Event failed{Event::Kind::FailedToShow};
  if (ad.used)
    failed.error = {1, "sim", "The ad has already been shown."};
  else if (now >= ad.loadedAt + f.expirySeconds)
    failed.error = {2, "sim", "The ad has expired."};
  else if (screen_.fullScreen)
    failed.error = {3, "sim", "Another ad is already showing."};
  else if (auto scripted = DrawShowFailure(ad.format))
    failed.error = {4, "sim", *scripted};
  if (!failed.error.message.empty()) {
    ScheduleEvent(now, id, failed);
    return;
  }
  ad.used = true;
  screen_.fullScreen = id;
  screen_.fullScreenFormat = ad.format;
  screen_.landingPage = false;
  screen_.adUnitId = ad.adUnitId;
  screen_.openedAt = now;
  screen_.openSeconds = f.openSeconds;
  screen_.paid = false;
  ScheduleEvent(now, id, {Event::Kind::Opened});
  if (f.paid) {
    Event paid{Event::Kind::Paid};
    paid.value = {ImpressionValue::Precision::Estimated, 12000, "USD"};
    ScheduleEvent(now + f.paidDelay, id, paid);
  }
  if (ad.format == Format::Rewarded) {
    Event reward{Event::Kind::Rewarded};
    reward.reward = {"coins", 1};
    ScheduleEvent(now + f.openSeconds, id, reward);
  }
  if (settings_.autoClose) Schedule(now + f.openSeconds, [this, id, now] {
    std::lock_guard lock(mutex_);
    if (screen_.fullScreen == id) CloseLocked(now);
  });
}

void Network::CloseLocked(double now) {
  AdId id = screen_.fullScreen;
  screen_.fullScreen = 0;
  screen_.landingPage = false;
  // Scheduled, not fired: the sink never runs under the lock.
  ScheduleEvent(now, id, {Event::Kind::Closed});
}

bool Network::PressClose(double now) {
  std::lock_guard lock(mutex_);
  if (!screen_.fullScreen) return false;
  // A full-screen ad can be closed once its countdown has run out (a rewarded one, forgoing its
  // reward, after the countdown's first seconds); a landing page at once.
  if (!screen_.landingPage && now < screen_.openedAt + screen_.closableAfter()) return false;
  CloseLocked(now);
  return true;
}

bool Network::PressFullScreenAd(double now) {
  std::lock_guard lock(mutex_);
  if (!screen_.fullScreen || screen_.landingPage) return false;
  ScheduleEvent(now, screen_.fullScreen, {Event::Kind::Clicked});
  return true;
}

bool Network::PressBanner(double now) {
  std::lock_guard lock(mutex_);
  if (!screen_.banner || screen_.fullScreen) return false;
  AdId id = screen_.banner;
  ScheduleEvent(now, id, {Event::Kind::Clicked});
  ScheduleEvent(now, id, {Event::Kind::Opened});
  screen_.fullScreen = id;
  screen_.fullScreenFormat = Format::Banner;
  screen_.landingPage = true;
  screen_.adUnitId = ads_[id].adUnitId;
  screen_.openedAt = now;
  screen_.openSeconds = 0;
  screen_.paid = false;
  if (settings_.autoClose) Schedule(now + settings_.of(Format::Banner).openSeconds, [this, id, now] {
    std::lock_guard lock(mutex_);
    if (screen_.fullScreen == id) CloseLocked(now);
  });
  return true;
}

void Network::Destroy(AdId id) {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end()) return;
  it->second.destroyed = true;
  if (screen_.banner == id) screen_.banner = 0;
  if (screen_.fullScreen == id) {
    screen_.fullScreen = 0;
    screen_.landingPage = false;
  }
}

ScreenState Network::screen() const {
  std::lock_guard lock(mutex_);
  return screen_;
}

AdId Network::CreateBanner(const std::string& adUnitId, int widthPx, int heightPx, BannerEdge position) {
  std::lock_guard lock(mutex_);
  AdId id = nextId_++;
  Ad ad;
  ad.format = Format::Banner;
  ad.adUnitId = adUnitId;
  ad.widthPx = widthPx;
  ad.heightPx = heightPx;
  ad.position = position;
  ads_[id] = ad;
  return id;
}

void Network::ScheduleBannerLoad(AdId id, double now) {
  std::string message;
  bool fill = DrawFill(Format::Banner, &message);
  const FormatSettings& f = settings_.of(Format::Banner);
  double at = now + f.loadLatency;
  uint64_t serial = ++ads_[id].loadSerial;
  Schedule(at, [this, id, at, fill, message, serial] {
    Event event{fill ? Event::Kind::BannerLoaded : Event::Kind::BannerFailedToLoad};
    bool paid = false;
    {
      std::lock_guard lock(mutex_);
      Ad& ad = ads_[id];
      if (ad.destroyed || ad.loadSerial != serial) return;  // a newer load replaced this one
      const FormatSettings& f = settings_.of(Format::Banner);
      if (fill) {
        ad.loaded = true;
        event.widthPx = ad.widthPx;
        event.heightPx = ad.heightPx;
        if (ad.visible) {
          screen_.banner = id;
          screen_.bannerPosition = ad.position;
          screen_.bannerWidthPx = ad.widthPx;
          screen_.bannerHeightPx = ad.heightPx;
        }
        paid = f.paid;
        if (f.refreshSeconds > 0) ScheduleBannerLoad(id, at + f.refreshSeconds - f.loadLatency);
      } else {
        event.error = {3, "sim", message};
      }
    }
    sink_(id, event);
    if (paid) {
      Event value{Event::Kind::Paid};
      value.value = {ImpressionValue::Precision::Estimated, 800, "USD"};
      sink_(id, value);
    }
  });
}

void Network::LoadBanner(AdId id, double now) {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end() || it->second.destroyed) return;
  ScheduleBannerLoad(id, now);
}

void Network::SetBannerPosition(AdId id, BannerEdge position) {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end() || it->second.destroyed) return;
  it->second.position = position;
  if (screen_.banner == id) screen_.bannerPosition = position;
}

void Network::SetBannerVisible(AdId id, bool visible) {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end() || it->second.destroyed) return;
  Ad& ad = it->second;
  ad.visible = visible;
  if (!visible && screen_.banner == id) screen_.banner = 0;
  if (visible && ad.loaded) {
    screen_.banner = id;
    screen_.bannerPosition = ad.position;
    screen_.bannerWidthPx = ad.widthPx;
    screen_.bannerHeightPx = ad.heightPx;
  }
}

bool Network::CanRequestAds() const {
  std::lock_guard lock(mutex_);
  return canRequestAds_;
}

PrivacyOptionsRequirementStatus Network::requirementStatus() const {
  std::lock_guard lock(mutex_);
  return requirement_;
}

void Network::UpdateConsent(double now, ConsentDone done) {
  std::lock_guard lock(mutex_);
  const ConsentSettings& c = settings_.consent;
  Schedule(now + c.latency, [this, done = std::move(done)] {
    std::optional<consent::ConsentError> error;
    {
      std::lock_guard lock(mutex_);
      const ConsentSettings& c = settings_.consent;
      if (c.updateError) {
        error = consent::ConsentError{1, *c.updateError};
      } else {
        requirement_ = c.requirement;
        // Where no consent is needed ads may be requested at once; otherwise only after the form.
        if (c.requirement != PrivacyOptionsRequirementStatus::Required) canRequestAds_ = true;
      }
    }
    done(error);
  });
}

void Network::LoadAndShowConsentFormIfRequired(double now, ConsentDone done) {
  std::lock_guard lock(mutex_);
  Schedule(now + settings_.consent.latency, [this, done = std::move(done)] {
    std::optional<consent::ConsentError> error;
    {
      std::lock_guard lock(mutex_);
      const ConsentSettings& c = settings_.consent;
      bool required = requirement_ == PrivacyOptionsRequirementStatus::Required && !canRequestAds_;
      if (required && c.formError)
        error = consent::ConsentError{2, *c.formError};
      else if (required)
        canRequestAds_ = true;  // the simulated user gives consent
    }
    done(error);
  });
}

void Network::ResetConsent() {
  std::lock_guard lock(mutex_);
  requirement_ = PrivacyOptionsRequirementStatus::Unknown;
  canRequestAds_ = settings_.consent.canRequestAdsBeforeUpdate;
}

void Network::ShowPrivacyOptionsForm(double now, ConsentDone done) {
  std::lock_guard lock(mutex_);
  Schedule(now + settings_.consent.latency, [this, done = std::move(done)] {
    std::optional<consent::ConsentError> error;
    {
      std::lock_guard lock(mutex_);
      if (settings_.consent.privacyFormError) error = consent::ConsentError{3, *settings_.consent.privacyFormError};
    }
    done(error);
  });
}

}  // namespace platform::ads::sim
