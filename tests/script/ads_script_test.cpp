// The ad managers as the game scripts reach them: the bound names, result callbacks of the
// registered shapes, and the managers' events as HostEvent objects.
#include "ads/app_open_ad_manager.h"
#include "ads/banner_ad_manager.h"
#include "ads/interstitial_ad_manager.h"
#include "ads/rewarded_ad_manager.h"
#include "platform/desktop/ads_desktop.h"
#include "support/script_fixture.h"

namespace {

class AdsScriptTest : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Loads and consent answer without delay, while rewarded and interstitial ads stay open for
    // half a second, which keeps opening and closing apart.
    platform::ads::sim::Settings s = platform::ads::sim::ParseSettings(
        R"({"rewarded": {"loadLatency": 0, "openSeconds": 0.5, "paidDelay": 0.1}, "interstitial": {"loadLatency": 0, "openSeconds": 0.5},
            "banner": {"loadLatency": 0}, "appOpen": {"loadLatency": 0}, "consent": {"latency": 0}})");
    // Set before the managers are initialised, so that their first loads already use these
    // timings.
    platform::ads::desktop::Configure(s);
    ASSERT_NO_THROW(Start());
    CoroutineManager* host = CoroutineManager::instance();
    RewardedAdManager::Init(host, "ca-app-pub-0000000000000001/0000000001");
    InterstitialAdManager::Init(host, "ca-app-pub-0000000000000001/0000000002");
    BannerAdManager::Init(host, "ca-app-pub-0000000000000001/0000000003");
    AppOpenAdManager::Init(host, "ca-app-pub-0000000000000001/0000000004");
    // Gives consent and the first loads frames to finish in before a script asks for an ad.
    Frames(5);
  }
};

TEST_F(AdsScriptTest, AScriptPlaysARewardedAdAndHearsItsEventsAndResult) {
  Call("AdsScript", "PlayRewarded");
  EXPECT_TRUE(Logged("script playing True")) << AllLogged();
  Frames(60);
  // Log counts add up over the whole test. They must still be 1 after the second ad, where a
  // listener that was not removed would make them 2.
  EXPECT_EQ(CountLogged("script saw the ad open"), 1) << AllLogged();
  EXPECT_EQ(CountLogged("script saw the ad close"), 1);
  EXPECT_EQ(CountLogged("script result FINISHED"), 1);
  Frames(10);
  Call("AdsScript", "PlayAgainWithoutListeners");
  Frames(60);
  EXPECT_TRUE(Logged("script second rewarded FINISHED")) << AllLogged();
  // The second rewarded ad opened and closed, and the removed listeners heard none of it.
  EXPECT_EQ(CountLogged("script saw the ad open"), 1);
  EXPECT_EQ(CountLogged("script saw the ad close"), 1);
}

// Checks ad state in both directions: the host reads the -2 the script wrote, and the script later
// logs the same value back.
TEST_F(AdsScriptTest, AScriptShowsTheBannerAndReadsAndWritesTheAdState) {
  Call("AdsScript", "Banner");
  EXPECT_TRUE(Logged("script privacy False Unknown")) << AllLogged();
  EXPECT_EQ(AppOpenAdManager::preventTimes, -2);
  EXPECT_TRUE(BannerAdManager::hasBanner());
  // The privacy form reports through a callback, so its line is looked for after some frames, not
  // right after the call.
  Frames(5);
  EXPECT_TRUE(Logged("script privacy form done")) << AllLogged();
  EXPECT_TRUE(AppOpenAdManager::showing());
  Call("AdsScript", "BannerSize");
  EXPECT_TRUE(Logged("script banner True -2")) << AllLogged();
}

}  // namespace
