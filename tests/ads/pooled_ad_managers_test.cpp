// The rewarded and the interstitial managers share one pool-and-play scheme: each case below runs
// against both, with what differs between them (result of a close, retry delay, names) in a kind.
#include <string>
#include <type_traits>
#include <vector>

#include "ads/ads_fixture.h"
#include "ads/app_open_ad_manager.h"
#include "ads/interstitial_ad_manager.h"
#include "ads/rewarded_ad_manager.h"
#include "engine/time.h"

namespace {

// The log lines of the six handlers, as the managers must write them.
struct LogTexts {
  const char* loaded;
  const char* failedToLoad;  // followed by the error's message
  const char* opening;
  const char* failedToShow;  // followed by the error's message
  const char* closed;
  const char* earnedReward;
};

struct Rewarded {
  using Manager = RewardedAdManager;
  using Result = RewardedAdResult;
  static constexpr const char* kManagerName = "RewardedAdManager";
  static constexpr const char* kNetworkKey = "rewarded";
  static constexpr const char* kAdType = "RewardedVideo";
  static constexpr const char* kId = "ca-app-pub-0000000000000001/0000000001";
  static constexpr double kRetrySeconds = 60;
  static constexpr LogTexts kLog = {"RewardedAd OnAdLoaded", "RewardedAd OnAdFailedToLoad: ", "RewardedAd OnAdOpening",
                                    "RewardedAd OnAdFailedToShow: ", "RewardedAd OnAdClosed", "RewardedAd OnUserEarnedReward"};
  // Only the paid event earns the reward.
  static Result ResultOfClose(bool paid) { return paid ? Result::FINISHED : Result::NOT_FINISHED; }
  static bool Playing() { return Manager::isPlaying(); }
};

struct Interstitial {
  using Manager = InterstitialAdManager;
  using Result = InterstitialAdResult;
  static constexpr const char* kManagerName = "InterstitialAdManager";
  static constexpr const char* kNetworkKey = "interstitial";
  static constexpr const char* kAdType = "Interstitial";
  static constexpr const char* kId = "ca-app-pub-0000000000000001/0000000002";
  static constexpr double kRetrySeconds = 45;
  static constexpr LogTexts kLog = {"InterstitialAd OnAdLoaded",     "InterstitialAd OnAdFailedToLoad: ", "InterstitialAd OnAdOpening",
                                    "InterstitialAd OnAdFailedToShow: ", "InterstitialAd OnAdClosed",       "InterstitialAd OnUserEarnedReward"};
  static Result ResultOfClose(bool) { return Result::FINISHED; }
  static bool Playing() { return Manager::playing(); }
};

template <class Kind>
class PooledAds : public test::AdsTest {
 protected:
  using M = typename Kind::Manager;
  using R = typename Kind::Result;

  // `settings` are the network settings of this kind of ad, as a JSON object's members.
  void Start(const std::string& settings = "") {
    Network(std::string("{\"") + Kind::kNetworkKey + "\": {" + settings + "}}");
    M::Init(host, Kind::kId);
  }
  void Play() {
    M::Play([this](R r) {
      results.push_back(r);
      resultFrames.push_back(engine::Time::frameCount());
    });
  }
  static std::string Event(const std::string& action) { return action + " " + Kind::kAdType + " " + Kind::kId; }
  size_t Requests() const { return Count(Event("Request")); }

  // A play closing after (or without) the paid event ends one frame after the close, after
  // onCloseEvent, with the kind's result.
  void PlayToTheClose(bool paid) {
    Start(std::string("\"paid\": ") + (paid ? "true" : "false"));
    Settle();
    int shows = 0, closeFrame = -1;
    M::onShowEvent.AddListener(Action::from([&] { ++shows; }));
    M::onCloseEvent.AddListener(Action::from([&] {
      closeFrame = engine::Time::frameCount();
      EXPECT_TRUE(results.empty());
    }));
    Play();
    Frames(3);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(AppOpenAdManager::preventTimes, 1);
    RunFor(1.5);
    ASSERT_EQ(results, std::vector<R>{Kind::ResultOfClose(paid)});
    EXPECT_EQ(resultFrames[0], closeFrame + 1);
    EXPECT_EQ(AppOpenAdManager::preventTimes, 1);  // a close does not lower it
    EXPECT_EQ(Logged(std::string("I ") + Kind::kLog.earnedReward), paid);
    EXPECT_EQ(Count(Event("RewardReceived")), paid ? 1u : 0u);
    EXPECT_EQ(Count(Event("Show")), 1u);
    EXPECT_FALSE(Kind::Playing());
  }

  std::vector<R> results;
  std::vector<int> resultFrames;
};

using Kinds = ::testing::Types<Rewarded, Interstitial>;
class KindNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, Rewarded> ? "Rewarded" : "Interstitial";
  }
};
TYPED_TEST_SUITE(PooledAds, Kinds, KindNames);

TYPED_TEST(PooledAds, EveryHandlerLogsItsText) {
  // One load fills, the next (the top-up) fails; the first show fails, the second plays and is paid.
  this->Start(R"("loads": ["fill", "fill", "No fill."], "shows": ["Internal error", "ok"])");
  this->RunFor(5);
  ASSERT_EQ(TypeParam::Manager::pooledCount(), 2u);
  this->Play();
  this->Frames(3);
  this->Play();
  this->RunFor(3);
  const LogTexts& t = TypeParam::kLog;
  for (const std::string& line : {std::string("I ") + t.loaded, std::string("W ") + t.failedToLoad + "No fill.", std::string("I ") + t.opening,
                                  std::string("W ") + t.failedToShow + "Internal error", std::string("I ") + t.closed,
                                  std::string("I ") + t.earnedReward})
    EXPECT_TRUE(this->Logged(line)) << line;
}

TYPED_TEST(PooledAds, PlayBeforeAnyLoadIsNotReadyAtOnceAndStartsNothing) {
  this->Start();
  EXPECT_EQ(this->Requests(), 1u);  // the first request is made inside Init
  this->Play();
  EXPECT_EQ(this->results, std::vector<typename TestFixture::R>{TestFixture::R::NOT_READY});
  EXPECT_EQ(this->Requests(), 1u);
  EXPECT_EQ(TypeParam::Manager::pooledCount(), 0u);
  EXPECT_FALSE(TypeParam::Playing());
}

TYPED_TEST(PooledAds, PlayWorksBeforeInit) {
  this->Network();
  EXPECT_FALSE(TypeParam::Manager::CanShowAd());
  this->Play();
  EXPECT_EQ(this->results, std::vector<typename TestFixture::R>{TestFixture::R::NOT_READY});
  EXPECT_TRUE(this->Events().empty());
}

TYPED_TEST(PooledAds, PoolFillsToTwoOneLoadAtATimeTwoSecondsApart) {
  using M = typename TypeParam::Manager;
  this->Start();
  this->Settle();
  EXPECT_EQ(M::pooledCount(), 1u);
  this->RunFor(1.5);
  EXPECT_EQ(this->Requests(), 1u);
  this->RunFor(1.0);
  EXPECT_EQ(this->Requests(), 2u);
  this->Settle();
  EXPECT_EQ(M::pooledCount(), 2u);
  this->RunFor(10);
  EXPECT_EQ(this->Requests(), 2u);
  EXPECT_EQ(this->Count(this->Event("Loaded")), 2u);
  EXPECT_TRUE(M::CanShowAd());
}

TYPED_TEST(PooledAds, AnExpiredOlderAdIsDroppedAndTheNewerOneShown) {
  using M = typename TypeParam::Manager;
  this->Start(R"("expirySeconds": 3)");
  this->RunFor(3.5);  // the first ad (loaded at about 0.2 s) has expired; the second (about 2.4 s) has not
  ASSERT_EQ(M::pooledCount(), 2u);
  size_t requests = this->Requests();
  this->Play();
  EXPECT_TRUE(this->results.empty());
  EXPECT_TRUE(TypeParam::Playing());
  EXPECT_EQ(M::pooledCount(), 0u);
  EXPECT_EQ(this->Requests(), requests);  // Play itself starts no load
  this->Frames(3);
  EXPECT_NE(this->Screen().fullScreen, 0u);
  EXPECT_EQ(this->Requests(), requests);
  this->RunFor(1.5);
  EXPECT_EQ(this->results, std::vector<typename TestFixture::R>{TypeParam::ResultOfClose(true)});
}

TYPED_TEST(PooledAds, OnlyExpiredAdsEmptyThePoolStartALoadAndAreNotReady) {
  using M = typename TypeParam::Manager;
  this->Start(R"("expirySeconds": 1)");
  this->RunFor(5);
  ASSERT_EQ(M::pooledCount(), 2u);
  EXPECT_FALSE(M::CanShowAd());
  size_t requests = this->Requests();
  this->Play();
  EXPECT_EQ(this->results, std::vector<typename TestFixture::R>{TestFixture::R::NOT_READY});
  EXPECT_EQ(M::pooledCount(), 0u);
  EXPECT_EQ(this->Requests(), requests + 1);  // at once, inside Play
  this->Settle();
  EXPECT_EQ(M::pooledCount(), 1u);
  this->RunFor(10);  // the loaded ad's top-up adds the second
  EXPECT_EQ(M::pooledCount(), 2u);
}

TYPED_TEST(PooledAds, ACloseAfterThePaidEvent) { this->PlayToTheClose(true); }
TYPED_TEST(PooledAds, ACloseWithoutThePaidEvent) { this->PlayToTheClose(false); }

TYPED_TEST(PooledAds, PlayDuringAPlayIsPlayingAndTheRunningPlayEndsWithItsOwnResult) {
  using R = typename TestFixture::R;
  this->Start();
  this->Settle();
  this->Play();
  std::vector<R> second;
  TypeParam::Manager::Play([&](R r) { second.push_back(r); });
  EXPECT_EQ(second, std::vector<R>{R::PLAYING});
  this->RunFor(2);
  EXPECT_EQ(this->results, std::vector<R>{TypeParam::ResultOfClose(true)});
  EXPECT_EQ(second, std::vector<R>{R::PLAYING});
}

TYPED_TEST(PooledAds, AShowFailureIsAnErrorAndLowersPreventTimesBelowZero) {
  using R = typename TestFixture::R;
  this->Start(R"("shows": ["Internal error showing the ad"])");
  this->Settle();
  AppOpenAdManager::preventTimes = 0;
  this->Play();
  this->Frames(3);
  EXPECT_EQ(this->results, std::vector<R>{R::ERROR});
  EXPECT_EQ(AppOpenAdManager::preventTimes, -1);
  EXPECT_EQ(this->Count(this->Event("FailedShow")), 1u);
  EXPECT_EQ(this->Count(std::string("design AdFailedToLoad:") + TypeParam::kAdType + ":admob"), 1u);
  EXPECT_FALSE(TypeParam::Playing());
  // The failed ad is gone; the next one plays normally.
  this->RunFor(4);
  this->Play();
  this->RunFor(2);
  EXPECT_EQ(this->results, (std::vector<R>{R::ERROR, TypeParam::ResultOfClose(true)}));
  EXPECT_EQ(AppOpenAdManager::preventTimes, 0);
}

TYPED_TEST(PooledAds, AFailedShowIsRetriedAfterTheRetryDelayWhenThePoolIsEmpty) {
  // The one ad that fills fails to show; every later load fails.
  this->Start(R"("shows": ["Ad not ready"], "loads": ["fill"], "fillRate": 0)");
  this->Settle();
  this->Play();
  this->Frames(3);
  // The loaded ad's top-up (2 s) fails and retries after the delay; so does the show failure's retry.
  size_t requests = this->Requests();
  this->RunFor(TypeParam::kRetrySeconds - 1);
  EXPECT_EQ(this->Requests(), requests + 1);  // only the top-up of the loaded ad
  this->RunFor(2);
  EXPECT_EQ(this->Requests(), requests + 2);  // the show failure's retry, the pool being empty
}

TYPED_TEST(PooledAds, AFailedLoadIsRetriedAfterTheRetryDelayWithoutAnalytics) {
  this->Start(R"("fillRate": 0)");
  this->Settle();
  EXPECT_EQ(this->Events(), std::vector<std::string>{this->Event("Request")});
  this->RunFor(TypeParam::kRetrySeconds - 1);
  EXPECT_EQ(this->Requests(), 1u);
  this->RunFor(2);
  EXPECT_EQ(this->Requests(), 2u);
}

TYPED_TEST(PooledAds, ANullCallbackIsRefused) {
  this->Start();
  this->Settle();
  TypeParam::Manager::Play(nullptr);
  EXPECT_TRUE(this->Logged(std::string("E ") + TypeParam::kManagerName + ".Play needs a result callback"));
  EXPECT_FALSE(TypeParam::Playing());
  EXPECT_EQ(TypeParam::Manager::pooledCount(), 1u);
}

TYPED_TEST(PooledAds, ASecondInitIsRefused) {
  this->Start();
  TypeParam::Manager::Init(this->host, "ca-app-pub-0000000000000009/0000000009");
  EXPECT_TRUE(this->Logged(std::string("W ") + TypeParam::kManagerName + "不允许重复执行初始化"));
  EXPECT_EQ(TypeParam::Manager::adUnitId(), TypeParam::kId);
  EXPECT_EQ(this->Requests(), 1u);
}

// Every analytics line of one play, from the first request to the reload after the close.
TYPED_TEST(PooledAds, AnalyticsLinesOfOnePlayFromRequestToReload) {
  this->Start();
  this->RunFor(5);
  this->Play();
  this->RunFor(2);
  ASSERT_EQ(this->results.size(), 1u);
  auto ad = [](const char* action) {
    return nlohmann::json{{"kind", "ad"}, {"fields", {{"action", action}, {"adType", TypeParam::kAdType}, {"network", "admob"}, {"placement", TypeParam::kId}}}};
  };
  std::vector<nlohmann::json> expected = {ad("Request"),        ad("Loaded"), ad("Request"), ad("Loaded"),
                                          ad("RewardReceived"), ad("Show"),   ad("Request"), ad("Loaded")};
  std::vector<nlohmann::json> actual;
  for (auto line : this->Analytics()) {
    EXPECT_TRUE(line.contains("time"));
    line.erase("time");
    actual.push_back(line);
  }
  EXPECT_EQ(actual, expected);
}

// Only the rewarded ads have a reward to lose: a stray second Play must not take it from the
// running play.
class RewardedAds : public PooledAds<Rewarded> {};

TEST_F(RewardedAds, PlayDuringAPlayKeepsTheRunningPlaysReward) {
  Start();
  RunFor(5);
  Play();
  RunFor(0.5);  // opened and paid
  ASSERT_TRUE(RewardedAdManager::earnedReward());
  std::vector<R> second;
  RewardedAdManager::Play([&](R r) { second.push_back(r); });
  EXPECT_EQ(second, std::vector<R>{R::PLAYING});
  EXPECT_TRUE(RewardedAdManager::earnedReward());
  RunFor(1.5);
  EXPECT_EQ(results, std::vector<R>{R::FINISHED});
  EXPECT_FALSE(RewardedAdManager::earnedReward());
}

}  // namespace
