/*
 * Drives the banner manager on the simulated ad network and checks it from three sides: its own
 * state and events, the analytics lines, and what the simulated screen holds. Unlike the app-open
 * manager, Init requests nothing unless a Show came before it; Show creates the banner and Close
 * destroys it. Request events are there as soon as Show returns, but load results, sizes and
 * listener calls need the frames that Settle runs.
 */
#include "ads/banner_ad_manager.h"

#include "ads/ads_fixture.h"

namespace {

const std::string kId = "ca-app-pub-0000000000000001/0000000003";
const std::string kRequest = "Request Banner " + kId;
using platform::ads::BannerEdge;

class BannerAds : public test::AdsTest {
 protected:
  void Start(const std::string& network = "{}", bool autoClose = true) {
    Network(network, autoClose);
    BannerAdManager::Init(host, kId);
  }
};

TEST_F(BannerAds, ShowLoadsAtTheEdgeAndPublishesTheSize) {
  Start();
  int shows = 0;
  BannerAdManager::onShowEvent.AddListener(Action::from([&] { ++shows; }));
  EXPECT_EQ(BannerAdManager::bannerAdWidth(), 0);
  BannerAdManager::Show(true);
  EXPECT_EQ(Count(kRequest), 1u);
  Settle();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(Logged("I OnAdLoaded event received"));
  EXPECT_EQ(Events(), (std::vector<std::string>{kRequest, "Loaded Banner " + kId, "Show Banner " + kId}));
  EXPECT_GT(BannerAdManager::bannerAdWidth(), 0);
  EXPECT_GT(BannerAdManager::bannerAdHeight(), 0);
  EXPECT_EQ(Screen().bannerPosition, BannerEdge::Bottom);
  // The published width is compared with the screen's width in pixels, so listeners can lay out by
  // it as a pixel size.
  EXPECT_EQ(Screen().bannerWidthPx, static_cast<int>(BannerAdManager::bannerAdWidth()));
}

TEST_F(BannerAds, ShowWithTheOtherPositionMovesTheBannerWithoutANewRequest) {
  Start();
  BannerAdManager::Show(false);
  Settle();
  EXPECT_EQ(Screen().bannerPosition, BannerEdge::Top);
  size_t lines = Events().size();
  BannerAdManager::Show(true);
  // One frame is enough because the loaded banner is only moved; a new load would need two.
  Frames(1);
  EXPECT_EQ(Screen().bannerPosition, BannerEdge::Bottom);
  BannerAdManager::Show(true);  // same position: nothing at all
  Settle();
  EXPECT_EQ(Events().size(), lines);
  EXPECT_EQ(Count(kRequest), 1u);
}

TEST_F(BannerAds, AShowBeforeInitIsCarriedOutAtTheBottomByInit) {
  Network();
  // Asks for the top on purpose: Init remembers that a banner was wanted but not where, and puts
  // it at the bottom. The logged text says that the manager has not been initialised.
  BannerAdManager::Show(false);
  EXPECT_TRUE(Logged("E BannerAdManager未执行初始化"));
  EXPECT_FALSE(BannerAdManager::hasBanner());
  EXPECT_EQ(Count(kRequest), 0u);
  BannerAdManager::Init(host, kId);
  EXPECT_TRUE(BannerAdManager::hasBanner());
  EXPECT_TRUE(BannerAdManager::atBottom());
  Settle();
  EXPECT_EQ(Screen().bannerPosition, BannerEdge::Bottom);
  EXPECT_EQ(Count(kRequest), 1u);
}

TEST_F(BannerAds, CloseDestroysAndTheNextShowRequestsAgainWhileTheSizeStays) {
  Start();
  BannerAdManager::Close();  // before any Show: nothing
  EXPECT_FALSE(BannerAdManager::hasBanner());
  BannerAdManager::Show(true);
  Settle();
  float w = BannerAdManager::bannerAdWidth(), h = BannerAdManager::bannerAdHeight();
  BannerAdManager::Close();
  EXPECT_FALSE(BannerAdManager::wanted());
  EXPECT_EQ(Screen().banner, 0u);
  // The size outlives the banner, so a width above 0 does not mean that one is on screen; wanted()
  // and hasBanner() tell that.
  EXPECT_EQ(BannerAdManager::bannerAdWidth(), w);
  EXPECT_EQ(BannerAdManager::bannerAdHeight(), h);
  BannerAdManager::Show(true);
  EXPECT_EQ(Count(kRequest), 2u);
}

TEST_F(BannerAds, ABannerClosedBeforeItsLoadReportsNothing) {
  Start();
  int shows = 0;
  BannerAdManager::onShowEvent.AddListener(Action::from([&] { ++shows; }));
  BannerAdManager::Show(true);
  Frames(1);  // the network has loaded it; the report waits in the frame-thread queue
  BannerAdManager::Close();
  Settle();
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(BannerAdManager::bannerAdWidth(), 0);
  EXPECT_EQ(Count("Loaded Banner " + kId), 0u);
  EXPECT_EQ(Screen().banner, 0u);
}

TEST_F(BannerAds, EveryRefreshReportsLoadedAndShowAgain) {
  Start(R"({"banner": {"refreshSeconds": 1}})");
  int shows = 0;
  BannerAdManager::onShowEvent.AddListener(Action::from([&] { ++shows; }));
  BannerAdManager::Show(true);
  Settle();
  RunFor(2);
  // One report for the first load and one for each refresh, about 1 s and 2 s later. The network
  // refreshes by itself, so the Request count stays at 1.
  EXPECT_EQ(shows, 3);
  EXPECT_EQ(Count("Loaded Banner " + kId), 3u);
  EXPECT_EQ(Count(kRequest), 1u);
}

TEST_F(BannerAds, AFailedLoadIsCountedAndNotRetried) {
  // The list scripts a single failure, so the load after Close and Show succeeds and gives the one
  // Loaded event at the end.
  Start(R"({"banner": {"loads": ["Network error"]}})");
  BannerAdManager::Show(true);
  Settle();
  EXPECT_TRUE(Logged("W OnAdFailedToLoad: Network error"));
  EXPECT_EQ(Events(), (std::vector<std::string>{kRequest, "FailedShow Banner " + kId, "design AdFailedToLoad:Banner:admob"}));
  BannerAdManager::Show(true);  // the failed view stays: nothing new
  RunFor(5);
  EXPECT_EQ(Count(kRequest), 1u);
  BannerAdManager::Close();
  BannerAdManager::Show(true);
  Settle();
  EXPECT_EQ(Count(kRequest), 2u);
  EXPECT_EQ(Count("Loaded Banner " + kId), 1u);
}

TEST_F(BannerAds, AClickOpensThePageAndItsCloseRaisesOnCloseEvent) {
  // Without autoClose the landing page stays up until PressClose, so the open page can be checked
  // before its close event is raised.
  Start("{}", false);
  int closes = 0;
  BannerAdManager::onCloseEvent.AddListener(Action::from([&] { ++closes; }));
  BannerAdManager::Show(true);
  Settle();
  ASSERT_TRUE(platform::ads::desktop::network().PressBanner(platform::ads::desktop::Now()));
  Settle();
  EXPECT_TRUE(Logged("I OnAdOpened"));
  EXPECT_EQ(Count("Clicked Banner " + kId), 1u);
  EXPECT_TRUE(Screen().landingPage);
  ASSERT_TRUE(platform::ads::desktop::network().PressClose(platform::ads::desktop::Now()));
  Settle();
  EXPECT_TRUE(Logged("I OnAdClosed"));
  EXPECT_EQ(closes, 1);
}

TEST_F(BannerAds, ASecondInitIsRefused) {
  Start();
  BannerAdManager::Init(host, kId);
  // The text says that initialising twice is not allowed.
  EXPECT_TRUE(Logged("W BannerAdManager不允许重复执行初始化"));
}

}  // namespace
