/*
 * Drives the app-open ad manager on the simulated ad network through loads, shows, suppressed
 * shows, failures and returns to the app. Init starts the first load by itself, so the network
 * settings go in before it, and frames must run before an ad is there. Results are read from the
 * manager's static state, the analytics events and the log. The counter preventTimes ties it to
 * the rewarded manager: playing a rewarded ad changes it, and Show reads it to decide whether to
 * stay quiet.
 */
#include "ads/app_open_ad_manager.h"

#include "ads/ads_fixture.h"
#include "ads/rewarded_ad_manager.h"

namespace {

const std::string kId = "ca-app-pub-0000000000000001/0000000004";
// These ads are filed under the type OfferWall, and a failed load is recorded with the action
// FailedShow: one failed load gives one such event.
const std::string kFailed = "FailedShow OfferWall " + kId;
const std::string kShow = "Show OfferWall " + kId;

class AppOpenAds : public test::AdsTest {
 protected:
  void Start(const std::string& network = "{}") {
    Network(network);
    AppOpenAdManager::Init(host, kId);
  }
};

TEST_F(AppOpenAds, InitLoadsOneAdWithoutARequestEvent) {
  Start();
  EXPECT_TRUE(AppOpenAdManager::loading());
  Settle();
  EXPECT_TRUE(AppOpenAdManager::hasAd());
  EXPECT_FALSE(AppOpenAdManager::loading());
  // The whole list is compared, so a Request event, which the banner manager does record, would
  // fail here.
  EXPECT_EQ(Events(), std::vector<std::string>{"Loaded OfferWall " + kId});
}

// From 2, the first two calls only count down to 1 and 0, and the third one shows. The Show event
// exists right after that call, while showing() is checked after the frames that bring the ad up.
TEST_F(AppOpenAds, PositivePreventTimesIsConsumedBeforeAnAdShows) {
  Start();
  Settle();
  AppOpenAdManager::preventTimes = 2;
  AppOpenAdManager::Show();
  EXPECT_EQ(AppOpenAdManager::preventTimes, 1);
  AppOpenAdManager::Show();
  EXPECT_EQ(AppOpenAdManager::preventTimes, 0);
  EXPECT_EQ(Count(kShow), 0u);
  AppOpenAdManager::Show();
  EXPECT_EQ(Count(kShow), 1u);
  Settle();
  EXPECT_TRUE(AppOpenAdManager::showing());
}

TEST_F(AppOpenAds, NegativePreventTimesShowsAndStays) {
  Start();
  Settle();
  AppOpenAdManager::preventTimes = -1;
  AppOpenAdManager::Show();
  EXPECT_EQ(Count(kShow), 1u);
  EXPECT_EQ(AppOpenAdManager::preventTimes, -1);
}

TEST_F(AppOpenAds, ARewardedShowFailureLeavesTheCounterBelowZeroSoTheNextShowIsNotSuppressed) {
  Network(R"({"rewarded": {"shows": ["Show failed"]}})");
  RewardedAdManager::Init(host, "ca-app-pub-0000000000000001/0000000001");
  AppOpenAdManager::Init(host, kId);
  Settle();
  RewardedAdManager::Play([](RewardedAdResult) {});
  Settle();
  EXPECT_EQ(AppOpenAdManager::preventTimes, -1);
  // A counter below zero suppresses nothing, and the show leaves it at -1 instead of moving it
  // back to 0.
  AppOpenAdManager::Show();
  EXPECT_EQ(Count(kShow), 1u);
  EXPECT_EQ(AppOpenAdManager::preventTimes, -1);
}

TEST_F(AppOpenAds, ShowWhileOnScreenOrAlreadyAskedDoesNothing) {
  Start();
  Settle();
  AppOpenAdManager::Show();
  AppOpenAdManager::Show();  // asked, not yet on screen: the same ad is not shown twice
  EXPECT_EQ(Count(kShow), 1u);
  Settle();
  ASSERT_TRUE(AppOpenAdManager::showing());
  AppOpenAdManager::Show();
  EXPECT_EQ(Count(kShow), 1u);
  // 15 frames: the ad stays open for 1 s, and the rest leaves room for the close and the reload,
  // which takes two frames at zero latency.
  RunFor(1.5);  // dismissed: released, and the next one loads
  EXPECT_FALSE(AppOpenAdManager::showing());
  EXPECT_TRUE(AppOpenAdManager::hasAd());
  EXPECT_EQ(Count("Loaded OfferWall " + kId), 2u);
  EXPECT_EQ(Count(kFailed), 0u);
}

TEST_F(AppOpenAds, ShowWithoutAnAdDoesNothing) {
  Start(R"({"appOpen": {"fillRate": 0}})");
  // Called while the first load is still on its way; fill rate 0 then fails that load, so there is
  // no ad before or after.
  AppOpenAdManager::Show();
  Settle();
  EXPECT_EQ(Count(kShow), 0u);
}

TEST_F(AppOpenAds, AFailedShowDropsTheAdAndLoadsAtOnceSilently) {
  Start(R"({"appOpen": {"shows": ["Presentation failed"]}})");
  Settle();
  size_t lines = engine::log::Captured().size();
  AppOpenAdManager::Show();
  // Two frames bring the failure back to the manager. The reload it starts needs two more, so
  // loading() is still true here.
  Frames(2);
  EXPECT_FALSE(AppOpenAdManager::hasAd());
  EXPECT_TRUE(AppOpenAdManager::loading());
  EXPECT_FALSE(AppOpenAdManager::showing());
  EXPECT_EQ(engine::log::Captured().size(), lines);
  Settle();
  EXPECT_TRUE(AppOpenAdManager::hasAd());
}

TEST_F(AppOpenAds, FailedLoadsRetryEveryMinuteWithOneRequestPendingAtATime) {
  Start(R"({"appOpen": {"fillRate": 0}})");
  Settle();
  EXPECT_EQ(Count(kFailed), 1u);
  EXPECT_EQ(Count("design AdFailedToLoad:OfferWall:admob"), 1u);
  engine::RoutineHandle first = AppOpenAdManager::pendingRetry();
  EXPECT_TRUE(engine::routines::IsRunning(first));
  size_t routines = engine::routines::RunningCount();
  AppOpenAdManager::Show();  // no ad: nothing
  // The load failed within the first 0.3 s, so 59 s stops short of the one-minute retry and the
  // next 2 s carry the clock past it.
  RunFor(59);
  EXPECT_EQ(Count(kFailed), 1u);
  EXPECT_FALSE(AppOpenAdManager::loading());
  RunFor(2);
  EXPECT_EQ(Count(kFailed), 2u);
  EXPECT_FALSE(engine::routines::IsRunning(first));
  EXPECT_TRUE(engine::routines::IsRunning(AppOpenAdManager::pendingRetry()));
  EXPECT_EQ(engine::routines::RunningCount(), routines);  // one retry replaced by the next
  RunFor(60);
  EXPECT_EQ(Count(kFailed), 3u);
}

TEST_F(AppOpenAds, ASecondInitIsRefused) {
  Start();
  AppOpenAdManager::Init(host, kId);
  EXPECT_TRUE(Logged("W AppOpenAdManager不允许重复执行初始化"));
  Settle();
  EXPECT_EQ(Count("Loaded OfferWall " + kId), 1u);
}

}  // namespace

namespace {

// What a game does: an app-open ad whenever the app comes back from the background.
struct ShowsAppOpenOnResume : engine::Component {
  std::vector<bool> notices;
  void OnApplicationPause(bool paused) override {
    notices.push_back(paused);
    if (!paused) AppOpenAdManager::Show();
  }
};

TEST_F(AppOpenAds, ComingBackFromARewardedAdConsumesTheSuppressionInsteadOfShowing) {
  Network();
  RewardedAdManager::Init(host, "ca-app-pub-0000000000000001/0000000001");
  AppOpenAdManager::Init(host, kId);
  auto* game = boot->AddComponent<ShowsAppOpenOnResume>();
  Settle();
  RewardedAdManager::Play([](RewardedAdResult) {});
  Settle();
  EXPECT_EQ(game->notices, std::vector<bool>{true});  // the ad covers the game: the app is paused
  EXPECT_EQ(AppOpenAdManager::preventTimes, 1);
  RunFor(1.5);
  EXPECT_EQ(game->notices, (std::vector<bool>{true, false}));
  EXPECT_EQ(AppOpenAdManager::preventTimes, 0);
  EXPECT_EQ(Count(kShow), 0u);
  // A later return from the background shows the app-open ad, and its own close resumes the app.
  engine::FrameLoop::SendApplicationPause(true);
  // The counter is 0 by now, so this resume shows the ad. The ad pauses the app and its close
  // resumes it, which makes six notices: two each from the rewarded ad, the calls here and the
  // app-open ad.
  engine::FrameLoop::SendApplicationPause(false);
  EXPECT_EQ(Count(kShow), 1u);
  RunFor(1.5);
  EXPECT_EQ(game->notices, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_EQ(Count(kShow), 1u);  // that resume found no loaded ad yet
}

}  // namespace
