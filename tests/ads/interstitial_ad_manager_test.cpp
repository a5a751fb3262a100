/*
 * Drives the interstitial ad manager through a simulated ad network and checks the result each
 * play reports, the requests it makes and the lines it logs. A test starts the manager, advances
 * simulated time until the pool holds the ads it needs, then plays and reads the collected
 * results. The manager's state is static, so the calls go to the class, while the fixture gathers
 * results and the frames they came in. Network settings have to be in place before Init, which
 * makes its first request at once.
 */
#include "ads/interstitial_ad_manager.h"

#include "ads/app_open_ad_manager.h"
#include "ads/ads_fixture.h"
#include "engine/time.h"

namespace {

using R = InterstitialAdResult;
const std::string kId = "ca-app-pub-0000000000000001/0000000002";
const std::string kRequest = "Request Interstitial " + kId;

class InterstitialAds : public test::AdsTest {
 protected:
  void Start(const std::string& network = "{}") {
    Network(network);
    InterstitialAdManager::Init(host, kId);
  }
  void Play() {
    // The frame is stored beside the result so that a test can tell an immediate answer from one
    // delivered a frame later.
    InterstitialAdManager::Play([this](R r) {
      results.push_back(r);
      resultFrames.push_back(engine::Time::frameCount());
    });
  }
  std::vector<R> results;
  std::vector<int> resultFrames;
};

TEST_F(InterstitialAds, PlayBeforeAnyLoadIsNotReadyAtOnce) {
  Start();
  Play();
  EXPECT_EQ(results, std::vector<R>{R::NOT_READY});
  EXPECT_EQ(Count(kRequest), 1u);
}

class InterstitialPaid : public InterstitialAds, public ::testing::WithParamInterface<bool> {};

// Unlike a rewarded ad, an interstitial ends as FINISHED with or without the paid event; that
// event changes only the reward log line and the RewardReceived count.
TEST_P(InterstitialPaid, ACloseAlwaysFinishesTheFrameAfterOnCloseEvent) {
  bool paid = GetParam();
  Start(std::string(R"({"interstitial": {"paid": )") + (paid ? "true" : "false") + "}}");
  Settle();
  int closeFrame = -1, shows = 0;
  InterstitialAdManager::onShowEvent.AddListener(Action::from([&] { ++shows; }));
  InterstitialAdManager::onCloseEvent.AddListener(Action::from([&] {
    closeFrame = engine::Time::frameCount();
    // The close event has to run before the result callback, so nothing may have been collected
    // yet.
    EXPECT_TRUE(results.empty());
  }));
  Play();
  RunFor(2);
  ASSERT_EQ(results, std::vector<R>{R::FINISHED});
  EXPECT_EQ(resultFrames[0], closeFrame + 1);
  EXPECT_EQ(shows, 1);
  // Showing raised the counter to 1 and the close left it there.
  EXPECT_EQ(AppOpenAdManager::preventTimes, 1);
  EXPECT_EQ(Logged("I InterstitialAd OnUserEarnedReward"), paid);
  EXPECT_EQ(Count("RewardReceived Interstitial " + kId), paid ? 1u : 0u);
  EXPECT_EQ(Count("Show Interstitial " + kId), 1u);
  EXPECT_TRUE(Logged("I InterstitialAd OnAdOpening"));
  EXPECT_TRUE(Logged("I InterstitialAd OnAdClosed"));
}

INSTANTIATE_TEST_SUITE_P(Table, InterstitialPaid, ::testing::Bool());

TEST_F(InterstitialAds, OnlyExpiredAdsStartOneLoadAndAreNotReady) {
  Start(R"({"interstitial": {"expirySeconds": 1}})");
  RunFor(5);
  // Expired ads still count as pooled until a Play drops them: loaded at about 0.2 s and 2.4 s,
  // both are past their 1 s life at 5 s.
  ASSERT_EQ(InterstitialAdManager::pooledCount(), 2u);
  size_t requests = Count(kRequest);
  Play();
  EXPECT_EQ(results, std::vector<R>{R::NOT_READY});
  EXPECT_EQ(InterstitialAdManager::pooledCount(), 0u);
  EXPECT_EQ(Count(kRequest), requests + 1);
  Settle();
  RunFor(10);  // that load aimed at one ad only (target 1); the loaded ad's top-up adds the second
  EXPECT_EQ(InterstitialAdManager::pooledCount(), 2u);
}

TEST_F(InterstitialAds, AnExpiredOlderAdIsDroppedAndTheNewerOneShown) {
  Start(R"({"interstitial": {"expirySeconds": 3}})");
  // At 3.5 s the first ad is about 3.3 s old and expired, the second about 1.1 s old and still
  // usable.
  RunFor(3.5);
  ASSERT_EQ(InterstitialAdManager::pooledCount(), 2u);
  size_t requests = Count(kRequest);
  Play();
  EXPECT_TRUE(InterstitialAdManager::playing());
  EXPECT_EQ(InterstitialAdManager::pooledCount(), 0u);
  // Dropping an expired ad starts no load as long as another ad can be shown.
  EXPECT_EQ(Count(kRequest), requests);
  RunFor(2);
  EXPECT_EQ(results, std::vector<R>{R::FINISHED});
}

TEST_F(InterstitialAds, PlayDuringAPlayIsPlayingAndTheRunningPlayEndsWithItsOwnResult) {
  Start();
  Settle();
  Play();
  std::vector<R> second;
  InterstitialAdManager::Play([&](R r) { second.push_back(r); });
  EXPECT_EQ(second, std::vector<R>{R::PLAYING});
  RunFor(2);
  EXPECT_EQ(results, std::vector<R>{R::FINISHED});
}

TEST_F(InterstitialAds, AShowFailureIsAnErrorAndRetriesAfterFortyFiveSeconds) {
  // The listed "fill" serves the first load only; after it the zero fill rate makes the later
  // loads fail, so the pool stays empty.
  Start(R"({"interstitial": {"shows": ["Ad not ready"], "loads": ["fill"], "fillRate": 0}})");
  Settle();
  Play();
  Frames(3);
  EXPECT_EQ(results, std::vector<R>{R::ERROR});
  EXPECT_EQ(AppOpenAdManager::preventTimes, -1);
  EXPECT_TRUE(Logged("W InterstitialAd OnAdFailedToShow: Ad not ready"));
  EXPECT_EQ(Count("FailedShow Interstitial " + kId), 1u);
  EXPECT_EQ(Count("design AdFailedToLoad:Interstitial:admob"), 1u);
  // The loaded ad's top-up (2 s) fails and retries after 45 s; so does the show failure's retry.
  size_t requests = Count(kRequest);
  // 44 s stops just short of the 45 s retry delay, and the next 2 s cross it.
  RunFor(44);
  EXPECT_EQ(Count(kRequest), requests + 1);  // only the top-up of the loaded ad
  RunFor(2);
  EXPECT_EQ(Count(kRequest), requests + 2);  // the show failure's retry, the pool being empty
}

TEST_F(InterstitialAds, ASecondInitIsRefused) {
  Start();
  InterstitialAdManager::Init(host, kId);
  EXPECT_TRUE(Logged("W InterstitialAdManager不允许重复执行初始化"));
  EXPECT_EQ(Count(kRequest), 1u);
}

}  // namespace
