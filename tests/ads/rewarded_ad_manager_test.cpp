/*
 * Drives the rewarded ad manager through a simulated ad network, from filling the pool to
 * delivering the result of a play. Init makes the first request, each loaded ad leads to a top-up
 * until two are pooled, and Play takes a usable ad out of the pool or answers at once. A running
 * play ends one frame after its close, and whether the reward was earned decides between FINISHED
 * and NOT_FINISHED. Pool, play state and reward are static in the manager, so tests set the
 * network first and then call Init.
 */
#include "ads/rewarded_ad_manager.h"

#include "ads/app_open_ad_manager.h"
#include "ads/ads_fixture.h"
#include "engine/time.h"

namespace {

using R = RewardedAdResult;
const std::string kId = "ca-app-pub-0000000000000001/0000000001";
const std::string kRequest = "Request RewardedVideo " + kId;
const std::string kLoaded = "Loaded RewardedVideo " + kId;

class RewardedAds : public test::AdsTest {
 protected:
  void Start(const std::string& network = "{}") {
    Network(network);
    RewardedAdManager::Init(host, kId);
  }
  // Plays and collects the results the callback gets.
  void Play() {
    RewardedAdManager::Play([this](R r) {
      results.push_back(r);
      resultFrames.push_back(engine::Time::frameCount());
    });
  }
  std::vector<R> results;
  std::vector<int> resultFrames;
};

// Play on an empty pool starts no load of its own; the request made by Init is still under way.
// Only a Play that empties the pool of expired ads asks for a new one.
TEST_F(RewardedAds, PlayBeforeAnyLoadIsNotReadyAtOnceAndStartsNothing) {
  Start();
  size_t requests = Count(kRequest);
  Play();
  EXPECT_EQ(results, std::vector<R>{R::NOT_READY});
  EXPECT_EQ(Count(kRequest), requests);
  EXPECT_EQ(RewardedAdManager::pooledCount(), 0u);
  EXPECT_FALSE(RewardedAdManager::isPlaying());
}

TEST_F(RewardedAds, PlayWorksBeforeInit) {
  Network();
  EXPECT_FALSE(RewardedAdManager::CanShowAd());
  Play();
  EXPECT_EQ(results, std::vector<R>{R::NOT_READY});
  EXPECT_TRUE(Events().empty());
}

// The first ad arrives at about 0.2 s and the top-up is requested 2 s after that. The 1.5 s run
// ends before that moment and the further 1.0 s passes it. Ten more seconds without a third
// request show that two is the limit.
TEST_F(RewardedAds, PoolFillsToTwoOneLoadAtATimeTwoSecondsApart) {
  Start();
  EXPECT_EQ(Count(kRequest), 1u);  // the first request is made inside Init
  Settle();
  EXPECT_EQ(RewardedAdManager::pooledCount(), 1u);
  EXPECT_TRUE(Logged("I RewardedAd OnAdLoaded"));
  RunFor(1.5);
  EXPECT_EQ(Count(kRequest), 1u);
  RunFor(1.0);
  EXPECT_EQ(Count(kRequest), 2u);
  Settle();
  EXPECT_EQ(RewardedAdManager::pooledCount(), 2u);
  RunFor(10);
  EXPECT_EQ(Count(kRequest), 2u);
  EXPECT_EQ(Count(kLoaded), 2u);
  EXPECT_TRUE(RewardedAdManager::CanShowAd());
}

TEST_F(RewardedAds, AnExpiredOlderAdIsDroppedAndTheNewerOneShown) {
  Start(R"({"rewarded": {"expirySeconds": 3}})");
  RunFor(3.5);  // the first ad (loaded at about 0.2 s) has expired; the second (about 2.4 s) has not
  ASSERT_EQ(RewardedAdManager::pooledCount(), 2u);
  size_t requests = Count(kRequest);
  Play();
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(RewardedAdManager::isPlaying());
  // Both ads have left the pool: the expired one was discarded and the newer one went to the
  // running play.
  EXPECT_EQ(RewardedAdManager::pooledCount(), 0u);
  EXPECT_EQ(Count(kRequest), requests);  // Play itself starts no load
  Frames(3);
  EXPECT_NE(Screen().fullScreen, 0u);
  EXPECT_EQ(Count(kRequest), requests);
  RunFor(1.5);
  EXPECT_EQ(results, std::vector<R>{R::FINISHED});
}

TEST_F(RewardedAds, OnlyExpiredAdsEmptyThePoolStartALoadAndAreNotReady) {
  Start(R"({"rewarded": {"expirySeconds": 1}})");
  RunFor(5);
  ASSERT_EQ(RewardedAdManager::pooledCount(), 2u);
  // pooledCount includes expired ads, CanShowAd does not: at 5 s the two ads are about 4.8 s and
  // 2.6 s old, with a life of 1 s.
  EXPECT_FALSE(RewardedAdManager::CanShowAd());
  size_t requests = Count(kRequest);
  Play();
  EXPECT_EQ(results, std::vector<R>{R::NOT_READY});
  EXPECT_EQ(RewardedAdManager::pooledCount(), 0u);
  EXPECT_EQ(Count(kRequest), requests + 1);  // at once, inside Play
  Settle();
  EXPECT_EQ(RewardedAdManager::pooledCount(), 1u);
}

// Pairs whether the network sends the paid event with the result the play must then report.
class RewardedPaid : public RewardedAds, public ::testing::WithParamInterface<std::pair<bool, R>> {};

TEST_P(RewardedPaid, ResultComesTheFrameAfterTheCloseAfterOnCloseEvent) {
  auto [paid, expected] = GetParam();
  Start(std::string(R"({"rewarded": {"paid": )") + (paid ? "true" : "false") + "}}");
  Settle();
  // If the close event never fired, closeFrame would stay -1 and the frame comparison below would
  // expect frame 0, so the test would fail.
  int shows = 0, closeFrame = -1;
  std::vector<std::string> order;
  RewardedAdManager::onShowEvent.AddListener(Action::from([&] { ++shows; }));
  RewardedAdManager::onCloseEvent.AddListener(Action::from([&] {
    closeFrame = engine::Time::frameCount();
    order.push_back("close event");
    // Listeners of the close event run before the result callback, so code that relies on the
    // result must not expect it here.
    EXPECT_TRUE(results.empty());
  }));
  Play();
  Frames(3);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(AppOpenAdManager::preventTimes, 1);
  EXPECT_TRUE(Logged("I RewardedAd OnAdOpening"));
  RunFor(1.5);
  ASSERT_EQ(results, std::vector<R>{expected});
  EXPECT_EQ(resultFrames[0], closeFrame + 1);
  EXPECT_EQ(AppOpenAdManager::preventTimes, 1);  // a close does not lower it
  EXPECT_EQ(Logged("I RewardedAd OnUserEarnedReward"), paid);
  EXPECT_EQ(Count("RewardReceived RewardedVideo " + kId), paid ? 1u : 0u);
  EXPECT_FALSE(RewardedAdManager::isPlaying());
  // The reward flag is cleared once the play is over, so the next play cannot inherit it.
  EXPECT_FALSE(RewardedAdManager::earnedReward());
}

INSTANTIATE_TEST_SUITE_P(Table, RewardedPaid, ::testing::Values(std::make_pair(true, R::FINISHED), std::make_pair(false, R::NOT_FINISHED)));

TEST_F(RewardedAds, PlayDuringAPlayIsPlayingAndKeepsTheRunningPlaysReward) {
  Start();
  RunFor(5);
  Play();
  // Half a second falls between the paid event and the close, the span in which a reward is held
  // but not yet delivered.
  RunFor(0.5);  // opened and paid
  ASSERT_TRUE(RewardedAdManager::earnedReward());
  std::vector<R> second;
  RewardedAdManager::Play([&](R r) { second.push_back(r); });
  EXPECT_EQ(second, std::vector<R>{R::PLAYING});
  EXPECT_TRUE(RewardedAdManager::earnedReward());  // a stray Play must not take the reward away
  RunFor(1.5);
  EXPECT_EQ(results, std::vector<R>{R::FINISHED});
  EXPECT_EQ(second, std::vector<R>{R::PLAYING});
}

TEST_F(RewardedAds, AShowFailureIsAnErrorAndLowersPreventTimesBelowZero) {
  // The list covers the first show only; the second one goes through with the default outcome.
  Start(R"({"rewarded": {"shows": ["Internal error showing the ad"]}})");
  Settle();
  AppOpenAdManager::preventTimes = 0;
  Play();
  Frames(3);
  EXPECT_EQ(results, std::vector<R>{R::ERROR});
  // The counter is lowered on a failed show although nothing had raised it, so it goes from 0 to
  // -1. The successful play later raises it by one, which gives the 0 checked at the end.
  EXPECT_EQ(AppOpenAdManager::preventTimes, -1);
  EXPECT_TRUE(Logged("W RewardedAd OnAdFailedToShow: Internal error showing the ad"));
  EXPECT_EQ(Count("FailedShow RewardedVideo " + kId), 1u);
  EXPECT_EQ(Count("design AdFailedToLoad:RewardedVideo:admob"), 1u);
  EXPECT_FALSE(RewardedAdManager::isPlaying());
  // The failed ad is gone; the next one plays normally.
  RunFor(4);
  Play();
  RunFor(2);
  EXPECT_EQ(results, (std::vector<R>{R::ERROR, R::FINISHED}));
  EXPECT_EQ(AppOpenAdManager::preventTimes, 0);
}

TEST_F(RewardedAds, AFailedLoadIsRetriedAMinuteLaterWithoutAnalytics) {
  Start(R"({"rewarded": {"fillRate": 0}})");
  Settle();
  EXPECT_TRUE(Logged("W RewardedAd OnAdFailedToLoad: No fill."));
  // A failed load writes only a log warning; the analytics hold nothing but the request.
  EXPECT_EQ(Events(), std::vector<std::string>{kRequest});
  // 59 s stay below the 60 s retry delay, and the next 2 s go past it.
  RunFor(59);
  EXPECT_EQ(Count(kRequest), 1u);
  RunFor(2);
  EXPECT_EQ(Count(kRequest), 2u);
}

TEST_F(RewardedAds, ANullCallbackIsRefused) {
  Start();
  Settle();
  RewardedAdManager::Play(nullptr);
  EXPECT_TRUE(Logged("E RewardedAdManager.Play needs a result callback"));
  EXPECT_FALSE(RewardedAdManager::isPlaying());
  // The call is refused before an ad is taken, so the loaded ad remains available for a proper
  // Play.
  EXPECT_EQ(RewardedAdManager::pooledCount(), 1u);
}

TEST_F(RewardedAds, ASecondInitIsRefused) {
  Start();
  // A different id is passed so that the check can tell whether the first one was kept.
  RewardedAdManager::Init(host, "ca-app-pub-0000000000000009/0000000009");
  EXPECT_TRUE(Logged("W RewardedAdManager不允许重复执行初始化"));
  EXPECT_EQ(RewardedAdManager::adUnitId(), kId);
  EXPECT_EQ(Count(kRequest), 1u);
}

// Every analytics line of one rewarded play, from the first request to the delivered reward.
TEST_F(RewardedAds, AnalyticsLinesOfOnePlayFromRequestToReward) {
  Start();
  // Five seconds are enough for both pooled ads to load, which gives the first two Request and
  // Loaded pairs.
  RunFor(5);
  Play();
  RunFor(2);
  ASSERT_EQ(results, std::vector<R>{R::FINISHED});
  auto ad = [](const char* action) {
    return nlohmann::json{{"kind", "ad"}, {"fields", {{"action", action}, {"adType", "RewardedVideo"}, {"network", "admob"}, {"placement", kId}}}};
  };
  // RewardReceived comes before Show, so the Show line is not written at the moment of opening.
  // One ad was used up, so exactly one reload follows.
  std::vector<nlohmann::json> expected = {ad("Request"), ad("Loaded"), ad("Request"),        ad("Loaded"),
                                          ad("RewardReceived"), ad("Show"), ad("Request"), ad("Loaded")};
  std::vector<nlohmann::json> actual;
  for (auto line : Analytics()) {
    EXPECT_TRUE(line.contains("time"));
    // The time differs between lines, so it is checked for presence and then removed from the copy
    // to allow an exact comparison.
    line.erase("time");
    actual.push_back(line);
  }
  EXPECT_EQ(actual, expected);
}

}  // namespace
