// The ads SDK calls back on a thread of its own; the host must only ever see those calls on the
// frame thread, through the queue the frame loop drains.
#include <thread>

#include "ads/ads_fixture.h"
#include "ads/banner_ad_manager.h"
#include "ads/mob_ads_manager.h"
#include "ads/rewarded_ad_manager.h"
#include "engine/main_thread.h"

namespace {

class FrameThread : public test::AdsTest {
 protected:
  void Record(const char* what) {
    seen.push_back(what);
    if (std::this_thread::get_id() != frameThread) offThread.push_back(what);
  }
  std::thread::id frameThread = std::this_thread::get_id();
  std::vector<std::string> seen, offThread;
};

TEST_F(FrameThread, SdkCallbacksFromTheNetworksThreadAreHandledOnTheFrameThreadOnly) {
  Network(R"({"consent": {"requirement": "Required"}})");
  ASSERT_NE(platform::ads::desktop::networkThread(), frameThread);
  RewardedAdManager::onShowEvent.AddListener(Action::from([this] { Record("rewarded shown"); }));
  RewardedAdManager::onCloseEvent.AddListener(Action::from([this] { Record("rewarded closed"); }));
  BannerAdManager::onShowEvent.AddListener(Action::from([this] { Record("banner shown"); }));
  MobAdsManager::StartConsentRequest();
  MobAdsManager::Init(host);
  BannerAdManager::Show(true);
  for (int i = 0; i < 4; ++i) Settle();
  RewardedAdManager::Play([this](RewardedAdResult) { Record("rewarded result"); });
  RunFor(2);
  MobAdsManager::ShowPrivacyOptionsForm(Action::from([this] { Record("privacy form done"); }));
  Settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"banner shown", "rewarded shown", "rewarded closed", "rewarded result", "privacy form done"}));
  EXPECT_TRUE(offThread.empty());
  EXPECT_TRUE(RewardedAdManager::adUnitId());
}

TEST_F(FrameThread, ACompletionWaitsInTheQueueUntilTheNextFrameDrainsIt) {
  Network();
  std::vector<std::thread::id> calls;
  platform::ads::LoadRewardedAd("ca-app-pub-0000000000000001/0000000001", {}, [&](auto ad, auto error) {
    EXPECT_TRUE(ad);
    EXPECT_FALSE(error);
    calls.push_back(std::this_thread::get_id());
  });
  Frames(1);  // the network fires the completion on its thread; it is only posted
  EXPECT_TRUE(calls.empty());
  engine::MainThread::Drain();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], frameThread);
}

TEST_F(FrameThread, ADestroyedAdReportsNothingEvenWhenItsEventIsAlreadyQueued) {
  Network(R"({"rewarded": {"paidDelay": 0}})");
  std::shared_ptr<platform::ads::LoadedRewardedAd> loaded;
  platform::ads::LoadRewardedAd("ca-app-pub-0000000000000001/0000000001", {}, [&](auto ad, auto) { loaded = ad; });
  Settle();
  ASSERT_TRUE(loaded);
  int events = 0;
  loaded->events.opened = [&] { ++events; };
  loaded->events.paid = [&](const platform::ads::ImpressionValue&) { ++events; };
  loaded->Show([](const platform::ads::EarnedReward&) {});
  Frames(1);  // opened and paid are queued for the frame thread
  loaded->Destroy();
  EXPECT_FALSE(loaded->CanShow());
  Settle();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(Screen().fullScreen, 0u);
}

}  // namespace

namespace {

TEST_F(FrameThread, AReplacedNetworksAdsGoQuietAndDoNotDisturbTheNewOnes) {
  Network();
  std::shared_ptr<platform::ads::LoadedInterstitialAd> old, fresh;
  platform::ads::LoadInterstitialAd("ca-app-pub-0000000000000001/0000000002", {}, [&](auto ad, auto) { old = ad; });
  Settle();
  ASSERT_TRUE(old);
  Network();  // a new network hands out the same ids again
  platform::ads::LoadInterstitialAd("ca-app-pub-0000000000000001/0000000002", {}, [&](auto ad, auto) { fresh = ad; });
  Settle();
  ASSERT_TRUE(fresh);
  int opened = 0;
  fresh->events.opened = [&] { ++opened; };
  EXPECT_FALSE(old->CanShow());
  old->Destroy();  // must not release the new network's ad of the same id
  old.reset();
  EXPECT_TRUE(fresh->CanShow());
  fresh->Show();
  Settle();
  EXPECT_EQ(opened, 1);
}

}  // namespace
