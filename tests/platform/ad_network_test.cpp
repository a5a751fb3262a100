/*
 * Drives the simulated ad network with hand-picked times and compares what it reports with exact
 * text. Settings come either from a JSON steering text or from fields set in the test, and are
 * handed to a network together with a recorder's sink. Requests such as loads, shows and consent
 * updates take the current time and queue their outcome; a later tick whose time has reached the
 * due moment delivers it. No test waits on a real clock, so a scenario of a hundred seconds runs
 * at once. Ad ids count up from 1 in order of loading, which is why the tests can name ads by
 * number.
 */
#include "platform/desktop/ad_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "platform/desktop/ads_desktop.h"
#include "support/engine_fixture.h"

namespace {

using platform::ads::sim::Event;
using platform::ads::sim::Format;
using platform::ads::sim::Network;
using platform::ads::sim::ParseSettings;
using platform::ads::sim::Settings;

// One steering text that must be refused, with the whole message expected for it. The comparison
// is exact, so rewording a message in the parser means changing the table too.
struct BadFile {
  const char* text;
  const char* error;
};

class SteeringFileErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(SteeringFileErrors, NameTheBadField) {
  try {
    ParseSettings(GetParam().text);
    // Reached only when the parser did not throw. An exception of another type is not caught here,
    // and the test framework reports it as a failure.
    FAIL() << "accepted " << GetParam().text;
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), GetParam().error);
  }
}

// Messages start with the path of the field: section and name, or "ads." for a top-level one. List
// positions count from zero, so the 3 in ["fill", 3] is named loads[1]. Names are case-sensitive
// ("fillrate" is unknown), and a setting can be valid for one format yet unknown for another, as
// "shows" is for the banner.
INSTANTIATE_TEST_SUITE_P(
    Table, SteeringFileErrors,
    ::testing::Values(BadFile{"{\"rewarded\": ", "not valid JSON"}, BadFile{"[1, 2]", "ads: must be an object"},
                      BadFile{R"({"rewarded": {"fillRate": 2}})", "rewarded.fillRate: must lie between 0 and 1"},
                      BadFile{R"({"rewarded": {"fillrate": 0.5}})", "rewarded.fillrate: unknown setting"},
                      BadFile{R"({"interstitial": {"loadLatency": -1}})", "interstitial.loadLatency: must lie between 0 and 86400"},
                      BadFile{R"({"appOpen": {"loads": ["fill", 3]}})", "appOpen.loads[1]: must be \"fill\" or a non-empty error message"},
                      BadFile{R"({"appOpen": {"paid": "yes"}})", "appOpen.paid: must be true or false"},
                      BadFile{R"({"banner": {"shows": ["ok"]}})", "banner.shows: unknown setting"},
                      BadFile{R"({"banner": 5})", "banner: must be an object"},
                      BadFile{R"({"consent": {"requirement": "Maybe"}})", "consent.requirement: must be \"Unknown\", \"NotRequired\" or \"Required\""},
                      BadFile{R"({"consent": {"formError": ""}})", "consent.formError: must be null or a non-empty error message"},
                      BadFile{R"({"seed": "one"})", "ads.seed: must be a number"}, BadFile{R"({"video": {}})", "ads.video: unknown setting"}));

TEST(SteeringFile, ReadsEverySetting) {
  Settings s = ParseSettings(R"({"seed": 7, "startLatency": 0.3,
    "rewarded": {"fillRate": 0.5, "loads": ["fill", "No fill."], "loadLatency": 1, "expirySeconds": 60, "shows": ["ok", "Boom"],
                 "paid": false, "paidDelay": 0.4, "openSeconds": 3},
    "banner": {"refreshSeconds": 30},
    "consent": {"requirement": "Required", "canRequestAdsBeforeUpdate": true, "updateError": null, "formError": "F", "privacyFormError": "P", "latency": 2}})");
  EXPECT_EQ(s.seed, 7u);
  EXPECT_DOUBLE_EQ(s.startLatency, 0.3);
  auto& r = s.of(Format::Rewarded);
  EXPECT_DOUBLE_EQ(r.fillRate, 0.5);
  EXPECT_EQ(r.loads, (std::vector<std::string>{"fill", "No fill."}));
  EXPECT_EQ(r.shows, (std::vector<std::string>{"ok", "Boom"}));
  EXPECT_FALSE(r.paid);
  EXPECT_DOUBLE_EQ(r.openSeconds, 3);
  EXPECT_DOUBLE_EQ(s.of(Format::Banner).refreshSeconds, 30);
  EXPECT_DOUBLE_EQ(s.of(Format::Interstitial).fillRate, 1.0);  // untouched formats keep the defaults
  EXPECT_EQ(s.consent.requirement, platform::ads::consent::PrivacyOptionsRequirementStatus::Required);
  EXPECT_TRUE(s.consent.canRequestAdsBeforeUpdate);
  // A JSON null reads as no error, whereas the strings given for the two form errors below are
  // kept as their messages.
  EXPECT_FALSE(s.consent.updateError);
  EXPECT_EQ(s.consent.formError, "F");
  EXPECT_EQ(s.consent.privacyFormError, "P");
}

TEST(SteeringFile, AMissingFileIsAClearError) {
  try {
    // An unreadable file throws the same exception type as a malformed one, with the path in the
    // message, so one handler can serve both.
    platform::ads::desktop::ReadSteeringFile("/nonexistent/ads.json");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "ads steering file /nonexistent/ads.json: cannot be read");
  }
}

// Collects what the network reports, with the thread it reported on.
struct Recorder {
  // Callbacks add lines on the network's thread. The tests read the vectors without this lock,
  // relying on Tick to return only after its callbacks have run.
  std::mutex mutex;
  std::vector<std::string> lines;
  // Runs parallel to lines: entry k is the thread that added line k, so both must be appended
  // under the same lock.
  std::vector<std::thread::id> threads;
  void Add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
    threads.push_back(std::this_thread::get_id());
  }
  // The callback holds a pointer to this recorder, so the recorder must outlive the network; the
  // tests declare it first for that reason. A line reads "1 event N", with N the number of the
  // event kind.
  Network::EventSink Sink() {
    return [this](platform::ads::sim::AdId id, const Event& e) { Add(std::to_string(id) + " event " + std::to_string(static_cast<int>(e.kind))); };
  }
  // The tag is copied because the callback runs long after this call has returned. A fill gives
  // "load ad 1"; a failure gives the tag and the message, without an id.
  Network::LoadDone Load(const std::string& tag) {
    return [this, tag](platform::ads::sim::AdId id, std::optional<platform::ads::AdFailure> error) {
      Add(tag + (error ? " error " + error->message : " ad " + std::to_string(id)));
    };
  }
};

TEST(AdNetwork, CallsBackOnItsOwnThreadOnlyDuringATick) {
  Recorder r;
  Settings s;
  s.of(Format::Rewarded).loadLatency = 1;
  Network net(s, r.Sink());
  net.Load(Format::Rewarded, "unit", 0, r.Load("load"));
  // Loaded at 0 with a latency of 1, the ad is due at 1.0, so half a second in nothing may be
  // reported.
  net.Tick(0.5);
  EXPECT_TRUE(r.lines.empty());
  net.Tick(1.0);
  ASSERT_EQ(r.lines, std::vector<std::string>{"load ad 1"});
  EXPECT_EQ(r.threads[0], net.threadId());
  EXPECT_NE(r.threads[0], std::this_thread::get_id());
}

// A still screen ticks every frame with nothing due: the network's thread is woken only for a tick
// that has something to fire, and what is due still fires in that tick, in time order, even when
// it was scheduled for a time the clock has passed.
TEST(AdNetwork, WakesItsThreadOnlyForATickWithSomethingDue) {
  Recorder r;
  Settings s;
  s.of(Format::Rewarded).loadLatency = 1;
  s.of(Format::Interstitial).loadLatency = 0;
  Network net(s, r.Sink());
  net.Load(Format::Rewarded, "unit", 0, r.Load("rewarded"));
  // The last frame is 59/60, just short of the rewarded ad's due time of 1.0.
  for (int frame = 1; frame < 60; ++frame) net.Tick(frame / 60.0);
  EXPECT_EQ(net.wakes(), 0u);
  EXPECT_TRUE(r.lines.empty());
  net.Tick(1.0);
  EXPECT_EQ(net.wakes(), 1u);
  for (int frame = 61; frame < 300; ++frame) net.Tick(frame / 60.0);
  EXPECT_EQ(net.wakes(), 1u);
  net.Load(Format::Interstitial, "unit", 2.0, r.Load("interstitial"));  // due before the clock's 5 s
  net.Tick(5.0);
  EXPECT_EQ(net.wakes(), 2u);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"rewarded ad 1", "interstitial ad 2"}));
  for (size_t k = 0; k < r.threads.size(); ++k) EXPECT_EQ(r.threads[k], net.threadId());
}

TEST(AdNetwork, OutcomesAreScriptedThenDrawnFromTheSeed) {
  auto run = [](uint32_t seed) {
    Recorder r;
    Settings s;
    s.seed = seed;
    s.of(Format::Interstitial).fillRate = 0.5;
    // The first two loads take these outcomes in order; the remaining ten fall back to the fill
    // rate.
    s.of(Format::Interstitial).loads = {"Timeout", "fill"};
    Network net(s, r.Sink());
    for (int i = 0; i < 12; ++i) net.Load(Format::Interstitial, "unit", i, r.Load(std::to_string(i)));
    net.Tick(100);
    return r.lines;
  };
  auto first = run(42);
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(first[0], "0 error Timeout");
  // A search that may match only at position 0 tests the prefix, leaving the ad's id unchecked.
  EXPECT_EQ(first[1].rfind("1 ad ", 0), 0u);
  EXPECT_EQ(run(42), first);
  size_t fills = std::count_if(first.begin() + 2, first.end(), [](const std::string& l) { return l.find(" ad ") != std::string::npos; });
  EXPECT_GT(fills, 0u);
  // Strictly between none and all of the ten drawn loads must fill, which shows that the rate of
  // 0.5 is applied. The fixed seed keeps this from varying between runs.
  EXPECT_LT(fills, 10u);
}

TEST(AdNetwork, AnAdCanBeShownOnceUntilItExpires) {
  Recorder r;
  Settings s;
  s.of(Format::Rewarded).loadLatency = 0;
  s.of(Format::Rewarded).expirySeconds = 10;
  Network net(s, r.Sink());
  net.Load(Format::Rewarded, "unit", 0, r.Load("load"));
  net.Load(Format::Rewarded, "unit", 0, r.Load("load"));
  net.Tick(0);
  EXPECT_TRUE(net.CanShow(1, 9.9));
  // Expiry is exclusive: loaded at 0 with 10 seconds to live, the ad can be shown at 9.9 but no
  // longer at exactly 10.
  EXPECT_FALSE(net.CanShow(1, 10));
  net.Show(1, 1);
  EXPECT_FALSE(net.CanShow(1, 2));
  EXPECT_EQ(net.screen().fullScreen, 1u);
  net.Show(2, 2);  // another ad is on screen
  net.Tick(2);
  // Searched for anywhere in the list, since the first ad's own events are recorded around it.
  EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "2 event " + std::to_string(static_cast<int>(Event::Kind::FailedToShow))), r.lines.end());
  net.Tick(7);  // opened for five seconds, then it closes by itself
  EXPECT_EQ(net.screen().fullScreen, 0u);
  EXPECT_EQ(r.lines.back(), "1 event " + std::to_string(static_cast<int>(Event::Kind::Closed)));
}

TEST(AdNetwork, ADestroyedAdFiresNothingMore) {
  Recorder r;
  Settings s;
  s.of(Format::AppOpen).loadLatency = 0;
  Network net(s, r.Sink());
  net.Load(Format::AppOpen, "unit", 0, r.Load("load"));
  net.Tick(0);
  net.Show(1, 0);
  // Destroyed before any tick follows the show, so the events queued by the show must be dropped
  // and the screen freed.
  net.Destroy(1);
  net.Tick(10);
  EXPECT_EQ(r.lines, std::vector<std::string>{"load ad 1"});
  EXPECT_EQ(net.screen().fullScreen, 0u);
}

TEST(AdNetwork, WithoutAutoCloseOnlyTheCloseButtonClosesAndOnlyAfterTheCountdown) {
  Recorder r;
  Settings s;
  s.autoClose = false;
  s.of(Format::Interstitial).loadLatency = 0;
  s.of(Format::Interstitial).openSeconds = 3;
  Network net(s, r.Sink());
  net.Load(Format::Interstitial, "unit", 0, r.Load("load"));
  net.Tick(0);
  net.Show(1, 0);
  net.Tick(2.9);
  EXPECT_EQ(net.screen().fullScreen, 1u);
  EXPECT_FALSE(net.PressClose(2.9));  // before the countdown has run out
  net.Tick(100);
  EXPECT_EQ(net.screen().fullScreen, 1u);
  // Pressing the ad itself is accepted but does not close it: the close button still works
  // straight after.
  EXPECT_TRUE(net.PressFullScreenAd(100));
  EXPECT_TRUE(net.PressClose(100));
  net.Tick(100.1);
  EXPECT_EQ(net.screen().fullScreen, 0u);
  EXPECT_EQ(r.lines.back(), "1 event " + std::to_string(static_cast<int>(Event::Kind::Closed)));
}

// A rewarded ad pays once watched through; its close button works after the countdown's first
// seconds, and closing then forgoes the paid event (the reward follows that event).
TEST(AdNetwork, ARewardedAdPaysWhenWatchedThroughAndMayBeClosedEarlyWithoutPay) {
  const auto paid = "1 event " + std::to_string(static_cast<int>(Event::Kind::Paid));
  for (bool early : {true, false}) {
    SCOPED_TRACE(early ? "closed early" : "watched through");
    Recorder r;
    Settings s = ParseSettings(R"({"rewarded": {"loadLatency": 0}})");
    s.autoClose = false;
    // With paidDelay left out of the text, the parser sets it to the open time, so payment falls
    // at the end of the countdown.
    EXPECT_DOUBLE_EQ(s.of(Format::Rewarded).paidDelay, s.of(Format::Rewarded).openSeconds);
    Network net(s, r.Sink());
    net.Load(Format::Rewarded, "unit", 0, r.Load("load"));
    net.Tick(0);
    net.Show(1, 0);
    net.Tick(1);
    EXPECT_FALSE(net.PressClose(1));  // the countdown's first seconds
    // 2.5 lies after the opening seconds in which closing is refused, yet before the payment at 5.
    double closeAt = early ? 2.5 : 5;
    net.Tick(closeAt);
    EXPECT_EQ(net.screen().paid, !early);
    EXPECT_TRUE(net.PressClose(closeAt));
    // Ticks well past 5, so that a payment wrongly left queued after an early close would show up
    // in the count.
    net.Tick(10);
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), paid), early ? 0 : 1);
  }
}

TEST(AdNetwork, ConsentFollowsTheSettings) {
  Recorder r;
  Settings s;
  s.consent.requirement = platform::ads::consent::PrivacyOptionsRequirementStatus::Required;
  s.consent.latency = 0;
  Network net(s, r.Sink());
  auto done = [&](const char* tag) {
    return [&r, tag](std::optional<platform::ads::consent::ConsentError> e) { r.Add(std::string(tag) + (e ? " " + e->ToString() : " ok")); };
  };
  EXPECT_FALSE(net.CanRequestAds());
  // The configured requirement stays hidden until an update has completed.
  EXPECT_EQ(net.requirementStatus(), platform::ads::consent::PrivacyOptionsRequirementStatus::Unknown);
  net.UpdateConsent(0, done("update"));
  net.Tick(0);
  EXPECT_EQ(net.requirementStatus(), platform::ads::consent::PrivacyOptionsRequirementStatus::Required);
  // The update alone is not enough when consent is required; the form must be completed as well.
  EXPECT_FALSE(net.CanRequestAds());
  net.LoadAndShowConsentFormIfRequired(0, done("form"));
  net.Tick(1);
  EXPECT_TRUE(net.CanRequestAds());
  EXPECT_EQ(r.lines, (std::vector<std::string>{"update ok", "form ok"}));
  // Takes effect at once, without a tick.
  net.ResetConsent();
  EXPECT_FALSE(net.CanRequestAds());
}

}  // namespace
