/*
 * Simulates an ad network with its own clock, driven by steering settings that a JSON text can
 * supply. ParseSettings checks the text against a schema built in code and then reads it over the
 * defaults; Network takes the result. Requests such as Load, Show or UpdateConsent change state
 * under mutex_ and put a callback in the due_ queue at a simulated time. Nothing fires until Tick
 * moves the clock: it hands the due callbacks to a background thread and waits for them. Callbacks
 * run without the lock and report through the event sink or the caller's done function. Both
 * therefore run on that thread, not on the caller's.
 */
#include "platform/desktop/ad_network.h"

#include <nlohmann/json.hpp>
#include <pthread.h>

#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/base/json_fields.h"
#include "engine/json_schema.h"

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
using engine::json_fields::Find;
using engine::json_fields::ReadBool;
using engine::json_fields::ReadNumber;

constexpr double kDay = 86400;

// The steering file's JSON Schema. Every field carries the "message" an error about it gives
// (valijson leaves the extra keyword alone); a value of the wrong JSON type gets the plain "must
// be a number" / "must be true or false" / "must be an object" instead, where the field has one type.
std::string NumberText(double v) {
  // Whole numbers skip the stream, whose default six digits would turn 2592000 into "2.592e+06" in
  // an error message. A fraction such as 0.5 goes through the stream and stays "0.5".
  if (v == static_cast<double>(static_cast<long long>(v))) return std::to_string(static_cast<long long>(v));
  std::ostringstream out;
  out << v;
  return out.str();
}
json Number(double min, double max) {
  return {{"type", "number"}, {"minimum", min}, {"maximum", max}, {"message", "must lie between " + NumberText(min) + " and " + NumberText(max)}};
}
// The schema accepts any non-empty string, so a misspelt good word is not an error: it becomes the
// failure message of that load or show.
json Outcomes(const char* good) {
  return {{"type", "array"},
          {"message", std::string("must be a list of \"") + good + "\" or error messages"},
          {"items", {{"type", "string"}, {"minLength", 1}, {"message", std::string("must be \"") + good + "\" or a non-empty error message"}}}};
}
json Message() { return {{"type", {"null", "string"}}, {"minLength", 1}, {"message", "must be null or a non-empty error message"}}; }
// Closing the object to other properties is what turns a misspelt key into an error instead of a
// setting silently ignored.
json Section(json properties) {
  return {{"type", "object"}, {"additionalProperties", false}, {"properties", std::move(properties)}};
}
const json& SteeringSchema() {
  static const json schema = [] {
    json format = {{"fillRate", Number(0, 1)},        {"loads", Outcomes("fill")},  {"loadLatency", Number(0, kDay)},
                   {"expirySeconds", Number(0, 30 * kDay)}, {"shows", Outcomes("ok")}, {"paid", {{"type", "boolean"}}},
                   {"paidDelay", Number(0, kDay)},     {"openSeconds", Number(0, kDay)}};
    // Reuses the format's field schemas but leaves out expirySeconds, shows and paidDelay, so
    // those are unknown settings for a banner; refreshSeconds is accepted here alone.
    json banner = {{"fillRate", format["fillRate"]}, {"loads", format["loads"]},          {"loadLatency", format["loadLatency"]},
                   {"paid", format["paid"]},         {"openSeconds", format["openSeconds"]}, {"refreshSeconds", Number(0, kDay)}};
    std::vector<std::string> statuses;
    // The names come from StatusName, as they do in ParseSettings, so the schema, its error
    // message and the reader agree on the spelling.
    for (auto status : {PrivacyOptionsRequirementStatus::Unknown, PrivacyOptionsRequirementStatus::NotRequired, PrivacyOptionsRequirementStatus::Required})
      statuses.emplace_back(consent::StatusName(status));
    json consentFields = {{"requirement", {{"enum", statuses}, {"message", engine::json_fields::OneOf({statuses[0], statuses[1], statuses[2]})}}},
                          {"canRequestAdsBeforeUpdate", {{"type", "boolean"}}},
                          {"updateError", Message()},
                          {"formError", Message()},
                          {"privacyFormError", Message()},
                          {"latency", Number(0, kDay)}};
    return Section({{"seed", Number(0, 4294967295.0)},
                    {"startLatency", Number(0, kDay)},
                    {"rewarded", Section(format)},
                    {"interstitial", Section(format)},
                    {"appOpen", Section(format)},
                    {"banner", Section(banner)},
                    {"consent", Section(consentFields)}});
  }();
  return schema;
}

// How an error names a place: the sections by their own name ("rewarded.fillRate"), top-level
// values under "ads" ("ads.seed"), list items by index ("appOpen.loads[1]").
struct Place {
  std::string path = "ads";
  const json* schema = nullptr;
};

// Walks the error's context down the schema, building the readable path and finding the subschema
// whose message applies. The first context entry is the root and is skipped. For the steps
// appOpen, loads and 1 the path goes from "ads" to "appOpen", "appOpen.loads" and
// "appOpen.loads[1]". A key the schema lacks leaves place.schema null, which ends the walk and
// keeps the general "is not allowed".
[[noreturn]] void FailWith(const engine::json_schema::Failure& error) {
  Place place{"ads", &SteeringSchema()};
  bool top = true;
  for (size_t i = 1; i < error.context.size() && place.schema; ++i) {
    const std::string& step = error.context[i];
    // Each step arrives wrapped in one character at either end, which is cut off to get the bare
    // key or index.
    std::string key = step.size() >= 2 ? step.substr(1, step.size() - 2) : step;
    if (place.schema->contains("items")) {
      place.path += "[" + key + "]";
      place.schema = &(*place.schema)["items"];
    } else {
      const json* properties = Find(*place.schema, "properties");
      const json* next = properties ? Find(*properties, key) : nullptr;
      // Only an object directly under the root replaces the "ads" prefix. The seed is top-level
      // too, but its type is number, so it becomes "ads.seed".
      bool section = top && next && next->value("type", json()) == "object";
      place.path = section ? key : place.path + "." + key;
      place.schema = next;
    }
    top = false;
  }
  const std::string& what = error.description;
  // An unknown key is reported on the object that holds it, its name in quotes at the end.
  if (what.rfind("Object contains a property", 0) == 0) {
    // Looks for the last two quotes from the end and takes what stands between them; without such
    // a pair the key is shown as "?".
    size_t close = what.rfind('\''), open = close == std::string::npos ? close : what.rfind('\'', close - 1);
    std::string key = open == std::string::npos ? std::string("?") : what.substr(open + 1, close - open - 1);
    throw std::invalid_argument(place.path + "." + key + ": unknown setting");
  }
  std::string problem = "is not allowed";
  if (place.schema) {
    const json type = place.schema->value("type", json());
    // Fields that accept null have a list as their type, so is_string() is false and they fall
    // through to their own message. For fillRate, a string gives "must be a number", while 1.5 has
    // the right type and gives "must lie between 0 and 1".
    bool typeError = what.rfind("Value type not permitted", 0) == 0 && type.is_string();
    if (typeError && type == "number") problem = "must be a number";
    else if (typeError && type == "boolean") problem = "must be true or false";
    else if (typeError && type == "object") problem = "must be an object";
    else if (place.schema->contains("message")) problem = (*place.schema)["message"].get<std::string>();
  }
  throw std::invalid_argument(place.path + ": " + problem);
}

void Validate(const json& root) {
  // Built on the first call and kept for the life of the process; being a raw pointer, it is not
  // destroyed at exit.
  static const auto* schema = new engine::json_schema::Schema(SteeringSchema());
  const std::vector<engine::json_schema::Failure> failures = schema->Check(root);
  if (!failures.empty()) FailWith(failures.front());  // the innermost failure comes first
}

std::vector<std::string> ReadOutcomes(const json& object, const char* key) {
  const json* v = Find(object, key);
  return v ? v->get<std::vector<std::string>>() : std::vector<std::string>{};
}

std::optional<std::string> OptionalMessage(const json& object, const char* key) {
  const json* v = Find(object, key);
  if (!v || v->is_null()) return std::nullopt;
  return v->get<std::string>();
}

// A format's defaults (they differ between formats) with the file's values over them.
FormatSettings ParseFormat(const json& object, std::string_view where, Format format) {
  FormatSettings f = Settings().of(format);
  ReadNumber(object, where, "fillRate", f.fillRate, 0, 1);
  // Unlike the numbers, the two lists are assigned even when the file leaves them out, so a
  // missing list ends up empty rather than keeping a default.
  f.loads = ReadOutcomes(object, "loads");
  ReadNumber(object, where, "loadLatency", f.loadLatency, 0, kDay);
  ReadNumber(object, where, "expirySeconds", f.expirySeconds, 0, 30 * kDay);
  f.shows = ReadOutcomes(object, "shows");
  ReadBool(object, where, "paid", f.paid);
  ReadNumber(object, where, "paidDelay", f.paidDelay, 0, kDay);
  // Has to be read before the rewarded default below, which copies openSeconds into paidDelay.
  ReadNumber(object, where, "openSeconds", f.openSeconds, 0, kDay);
  // A rewarded ad pays when it has been watched through, unless the file says otherwise.
  if (format == Format::Rewarded && !object.contains("paidDelay")) f.paidDelay = f.openSeconds;
  ReadNumber(object, where, "refreshSeconds", f.refreshSeconds, 0, kDay);
  return f;
}

AdFailure NoFill() { return {3, "sim", "No fill."}; }

}  // namespace

// The file is checked against its schema first; what is read after cannot be in the wrong shape.
Settings ParseSettings(const std::string& jsonText) {
  // With exceptions switched off the parser returns a discarded value on bad syntax, so callers
  // see the same std::invalid_argument as for a schema error.
  json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded()) throw std::invalid_argument("not valid JSON");
  Validate(root);
  Settings s;
  // Read through a double, which holds every 32-bit value exactly. The schema's range keeps the
  // cast back from overflowing; a fraction is cut off, so 1.9 becomes 1.
  double seed = s.seed;
  ReadNumber(root, "ads", "seed", seed, 0, 4294967295.0);
  s.seed = static_cast<uint32_t>(seed);
  ReadNumber(root, "ads", "startLatency", s.startLatency, 0, kDay);
  for (int i = 0; i < kFormatCount; ++i) {
    auto f = static_cast<Format>(i);
    // The contains check matters: operator[] on this non-const object would insert a null for a
    // missing section, and the defaults would be lost to it.
    if (root.contains(FormatName(f))) s.formats[i] = ParseFormat(root[FormatName(f)], FormatName(f), f);
  }
  if (root.contains("consent")) {
    const json& c = root["consent"];
    using Status = PrivacyOptionsRequirementStatus;
    engine::json_fields::ReadChoice<Status>(c, "consent", "requirement",
                                            {{consent::StatusName(Status::Unknown), Status::Unknown},
                                             {consent::StatusName(Status::NotRequired), Status::NotRequired},
                                             {consent::StatusName(Status::Required), Status::Required}},
                                            s.consent.requirement);
    ReadBool(c, "consent", "canRequestAdsBeforeUpdate", s.consent.canRequestAdsBeforeUpdate);
    // A missing key and an explicit null both give an empty optional, which makes the matching
    // consent step succeed.
    s.consent.updateError = OptionalMessage(c, "updateError");
    s.consent.formError = OptionalMessage(c, "formError");
    s.consent.privacyFormError = OptionalMessage(c, "privacyFormError");
    ReadNumber(c, "consent", "latency", s.consent.latency, 0, kDay);
  }
  return s;
}

// random_ and canRequestAds_ read the settings_ member because the parameter has been moved from.
// Members are initialised in declaration order, so settings_ must stay declared before them. The
// thread starts in the body, once the members it uses exist.
Network::Network(Settings settings, EventSink sink)
    : settings_(std::move(settings)), sink_(std::move(sink)), random_(settings_.seed), canRequestAds_(settings_.consent.canRequestAdsBeforeUpdate) {
  thread_ = std::thread([this] { Run(); });
}

// stop_ is set under the lock so the thread cannot check it, miss the change and then sleep
// through the notification. Run looks at it only between batches, so join waits for a batch being
// fired; callbacks not yet due are dropped. Must not run on the ad thread itself, which would then
// join itself.
Network::~Network() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Network::Run() {
  // Named, so that a look at the process's threads (top -H, /proc) tells this one apart.
  pthread_setname_np(pthread_self(), "ad network");
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || target_ > reached_; });
    if (stop_) return;
    // A copy, so the whole batch works towards one time. If target_ rises meanwhile, the wait
    // condition is true again and another round follows.
    double target = target_;
    // Events scheduled while firing (a paid event after an opening) run in the same tick when due.
    while (!due_.empty() && due_.top().at <= target) {
      // Copied before pop, which destroys the queue's own entry. The lock is released around the
      // call because callbacks take mutex_ themselves and may schedule more work.
      auto fire = due_.top().fire;
      due_.pop();
      lock.unlock();
      fire();
      lock.lock();
    }
    // Set only after the whole batch has fired: Tick relies on this to return with everything due
    // already delivered.
    reached_ = target;
    done_.notify_all();
  }
}

// Moves the simulated clock forward to now; a repeated or earlier time does nothing. So an event
// scheduled for 10 after Tick(10) has finished waits for the next Tick with a later time. Must not
// be called from a callback, since it could wait for the very thread it is running on.
void Network::Tick(double now) {
  std::unique_lock lock(mutex_);
  if (now <= reached_) return;
  target_ = now;
  // Nothing due: the clock moves on here, and the thread sleeps through a still screen's frames.
  if (due_.empty() || due_.top().at > now) {
    reached_ = now;
    return;
  }
  ++wakes_;
  wake_.notify_all();
  done_.wait(lock, [&] { return reached_ >= now || stop_; });
}

// The caller must hold mutex_. seq_ numbers the entries in the order they were scheduled, which
// tells apart those with equal times.
void Network::Schedule(double at, std::function<void()> fire) { due_.push({at, seq_++, std::move(fire)}); }

// The caller must hold mutex_. Whether the event still applies is decided when it fires, not when
// it is scheduled, since the ad may be closed or destroyed in between. Paid events of banners do
// not pass through here; a banner's load callback sends them itself.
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
    // Called after the lock's scope has ended, so the sink may call back into the network.
    sink_(ad, event);
  });
}

void Network::Start(double now, std::function<void()> done) {
  std::lock_guard lock(mutex_);
  Schedule(now + settings_.startLatency, std::move(done));
}

// Uses up the scripted outcomes first, one per load, and draws at random after that. With loads of
// "fill" and "Timeout", the first load fills, the second fails with "Timeout" and the third
// depends on fillRate. Scripted loads take nothing from random_, and all formats share it, so for
// a given seed the results depend on the order of unscripted loads across formats.
bool Network::DrawFill(Format format, std::string* errorMessage) {
  auto& f = settings_.of(format);
  size_t& next = scripted_[static_cast<int>(format)];
  if (next < f.loads.size()) {
    const std::string& outcome = f.loads[next++];
    if (outcome == "fill") return true;
    *errorMessage = outcome;
    return false;
  }
  // The draw lies in the half-open range from 0 to 1, so a fillRate of 0 never fills.
  bool fill = std::uniform_real_distribution<double>(0, 1)(random_) < f.fillRate;
  if (!fill) *errorMessage = NoFill().message;
  return fill;
}

// Takes the next scripted show outcome; nullopt means the show succeeds, as it does once the
// script has run out. No chance is involved.
std::optional<std::string> Network::DrawShowFailure(Format format) {
  auto& f = settings_.of(format);
  size_t& next = scriptedShows_[static_cast<int>(format)];
  if (next >= f.shows.size()) return std::nullopt;
  const std::string& outcome = f.shows[next++];
  if (outcome == "ok") return std::nullopt;
  return outcome;
}

// The outcome is settled at the call but delivered after loadLatency. A failed load creates no ad
// and reports id 0; a filled one gets its id and entry now, yet cannot be shown until the callback
// marks it loaded.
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
      // The scheduled time, not that of the Tick that fired it, so expiry does not depend on frame
      // timing. Loaded at 100 with a latency of 2 and an expiry of 3600, the ad can be shown
      // before 3702.
      ads_[id].loadedAt = at;
    }
    done(id, std::nullopt);
  });
}

// Looks at the ad alone. Show can still fail after this returned true, because another ad fills
// the screen or the script says so.
bool Network::CanShow(AdId id, double now) const {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end()) return false;
  const Ad& ad = it->second;
  return ad.loaded && !ad.used && !ad.destroyed && now < ad.loadedAt + settings_.of(ad.format).expirySeconds;
}

// Reports its result only through events. A failed attempt returns before the ad is marked used,
// so one refused by the script or by another ad on screen can be tried again while it has not
// expired.
void Network::Show(AdId id, double now) {
  std::lock_guard lock(mutex_);
  auto it = ads_.find(id);
  if (it == ads_.end() || it->second.destroyed) return;  // nobody is listening any more
  Ad& ad = it->second;
  const FormatSettings& f = settings_.of(ad.format);
  // The order of the checks matters: a scripted outcome is used up only when nothing else prevents
  // the show. The non-empty message then serves as the failure flag, which is why the schema
  // demands non-empty messages.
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
  // From here the show succeeds. For a rewarded ad shown at 100 with openSeconds and paidDelay
  // both 30, Opened is due at 100 and both Paid and the reward at 130.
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
    // The ad may have been closed by hand and another opened since, so only the ad this timer was
    // set for is closed. The Closed event gets the opening time, already past, and so fires within
    // the same tick.
    if (screen_.fullScreen == id) CloseLocked(now);
  });
}

// The caller must hold mutex_ and have checked that something is showing. The id is saved before
// the screen is cleared because the event still needs it.
void Network::CloseLocked(double now) {
  AdId id = screen_.fullScreen;
  screen_.fullScreen = 0;
  screen_.landingPage = false;
  // Scheduled, not fired: the sink never runs under the lock.
  ScheduleEvent(now, id, {Event::Kind::Closed});
}

// Returns whether the press had an effect. A press exactly when the countdown ends already counts.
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

// The landing page takes the full-screen slot under the banner's own id, so Show refuses other ads
// until it is closed. screen_.banner is left alone, and the banner is still there afterwards.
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
  // A landing page has no countdown; the banner's openSeconds setting only times the automatic
  // close below.
  screen_.openSeconds = 0;
  screen_.paid = false;
  if (settings_.autoClose) Schedule(now + settings_.of(Format::Banner).openSeconds, [this, id, now] {
    std::lock_guard lock(mutex_);
    if (screen_.fullScreen == id) CloseLocked(now);
  });
  return true;
}

// Marks the entry instead of erasing it, so pending callbacks that look the id up find the mark
// and stay quiet. An ad on screen disappears without a Closed event.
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

// Returns a copy made under the lock, so the caller's fields all belong to the same moment.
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

// The caller must hold mutex_. Draws the outcome at once and schedules its arrival; each
// successful load with a refresh interval schedules the next from inside its callback.
void Network::ScheduleBannerLoad(AdId id, double now) {
  std::string message;
  bool fill = DrawFill(Format::Banner, &message);
  const FormatSettings& f = settings_.of(Format::Banner);
  double at = now + f.loadLatency;
  // Only the latest load of a banner counts. After two quick calls the serial is 2, so the
  // callback holding 1 returns without an event. This also cancels a pending refresh, which took
  // its serial when it was scheduled.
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
        // The latency is subtracted because the nested call adds it again. Arriving at 102 with a
        // latency of 2 and a refresh of 30, it passes 130 and the next banner arrives at 132. A
        // failed load schedules no refresh, so loading then waits for another LoadBanner.
        if (f.refreshSeconds > 0) ScheduleBannerLoad(id, at + f.refreshSeconds - f.loadLatency);
      } else {
        event.error = {3, "sim", message};
      }
    }
    sink_(id, event);
    // Each filled load pays, refreshes included and whether or not the banner is visible, and the
    // payment follows its BannerLoaded event.
    if (paid) {
      Event value{Event::Kind::Paid};
      value.value = {ImpressionValue::Precision::Estimated, 800, "USD"};
      sink_(id, value);
    }
  });
}

// Calling this again replaces a load or refresh still pending, though the replaced one has already
// used up its scripted or random outcome.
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
  // Kept on the ad even while it is off screen, so the position applies when the banner next
  // appears.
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
  // A banner made visible before it has loaded is put on screen by its load callback instead.
  // There is one banner slot, so showing one banner replaces another there.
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
      // An error leaves the requirement and the permission as they were. Success can only grant
      // permission, never withdraw it: with canRequestAdsBeforeUpdate set, ads stay allowed even
      // when consent is required.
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
      // Read when the callback fires, so a consent update must have arrived by then for its
      // requirement to count. Once permission is given, later calls find nothing to do and report
      // success.
      bool required = requirement_ == PrivacyOptionsRequirementStatus::Required && !canRequestAds_;
      if (required && c.formError)
        error = consent::ConsentError{2, *c.formError};
      else if (required)
        canRequestAds_ = true;  // the simulated user gives consent
    }
    done(error);
  });
}

// Goes back to the state before any update. Consent callbacks already scheduled are not cancelled
// and still apply their results afterwards.
void Network::ResetConsent() {
  std::lock_guard lock(mutex_);
  requirement_ = PrivacyOptionsRequirementStatus::Unknown;
  canRequestAds_ = settings_.consent.canRequestAdsBeforeUpdate;
}

// Changes neither the requirement nor the permission; it only reports the configured error, or
// success, after the consent latency.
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
