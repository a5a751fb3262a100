/*
 * Checks the start-up of the ads SDK and the consent flow that leads to it, mainly through
 * captured log lines. Both Init and the end of the consent flow start the SDK, and once that start
 * completes the four ad managers are initialised with the build's ids. A manager refuses a second
 * Init with a warning, so an empty warning list shows that no manager was initialised twice.
 * Start-up, consent and forms complete asynchronously, so tests must advance time before they read
 * the outcome.
 */
#include "ads/mob_ads_manager.h"

#include <set>

#include "ads/ads_fixture.h"
#include "ads/app_open_ad_manager.h"
#include "ads/banner_ad_manager.h"
#include "ads/interstitial_ad_manager.h"
#include "ads/main_define.h"
#include "ads/rewarded_ad_manager.h"

namespace {

using platform::ads::consent::PrivacyOptionsRequirementStatus;

class MobAds : public test::AdsTest {
 protected:
  // The consent flow's lines, in the order logged.
  static std::vector<std::string> ConsentLines() {
    // Captured lines begin with a level letter and a space; rfind with position 0 matches only at
    // the start, so it works as a prefix test. Error lines are kept too, so a case can check where
    // the flow broke off.
    std::vector<std::string> out;
    for (auto& line : engine::log::Captured())
      if (line.rfind("I 1>", 0) == 0 || line.rfind("I 2>", 0) == 0 || line.rfind("I 3>", 0) == 0 || line.rfind("I consentError>", 0) == 0 ||
          line.rfind("I formError>", 0) == 0)
        out.push_back(line);
    return out;
  }
  static std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (auto& line : engine::log::Captured())
      if (line.rfind("W ", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(MobAds, InitStartsTheSdkAndThenTheFourManagersWithTheBuildsIds) {
  // The half-second latency opens a gap in which Init has returned but the SDK is not ready; the
  // checks before RunFor look into that gap, where no manager has an id yet.
  Network(R"({"startLatency": 0.5})");
  MobAdsManager::Init(host);
  EXPECT_TRUE(Logged("I MobAdsManager.Init"));
  EXPECT_EQ(MobAdsManager::routineHost(), host);
  EXPECT_FALSE(MobAdsManager::initialized());
  EXPECT_FALSE(RewardedAdManager::adUnitId());
  RunFor(1);
  EXPECT_TRUE(MobAdsManager::initialized());
  EXPECT_EQ(RewardedAdManager::adUnitId(), MainDefine::admobRewardedAdId);
  EXPECT_EQ(InterstitialAdManager::adUnitId(), MainDefine::admobInterstitialAdId);
  EXPECT_EQ(BannerAdManager::adUnitId(), MainDefine::admobBannerAdId);
  EXPECT_EQ(AppOpenAdManager::adUnitId(), MainDefine::admobAppOpenAdId);
  EXPECT_EQ(Count(std::string("Request RewardedVideo ") + MainDefine::admobRewardedAdId), 1u);
  EXPECT_EQ(Count(std::string("Request Interstitial ") + MainDefine::admobInterstitialAdId), 1u);
  EXPECT_TRUE(Warnings().empty());
}

// Init still logs and takes over the new host when the SDK is already up, but the unchanged event
// count shows that it caused no further ad request.
TEST_F(MobAds, ASecondInitAfterStartUpLogsReplacesTheHostAndStartsNothing) {
  Network();
  MobAdsManager::Init(host);
  Settle();
  ASSERT_TRUE(MobAdsManager::initialized());
  size_t lines = Events().size();
  auto* other = engine::SceneObject::Create("Other")->AddComponent<CoroutineManager>();
  MobAdsManager::Init(other);
  Settle();
  EXPECT_EQ(LogCount("I MobAdsManager.Init"), 2u);
  EXPECT_EQ(MobAdsManager::routineHost(), other);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(Events().size(), lines);
}

TEST_F(MobAds, AStartStillPendingIsAskedForAgainAndTheManagersRefuseTheSecondInit) {
  Network(R"({"startLatency": 1})");
  MobAdsManager::Init(host);
  // While initialized() is still false, another call starts the SDK again, so two starts are under
  // way. Both complete within the 2 s run, and the second completion reaches managers that are
  // already set up.
  MobAdsManager::initializedMobAds();  // the first start-up has not completed yet
  RunFor(2);
  EXPECT_TRUE(MobAdsManager::initialized());
  // The order of the warnings is the order in which the managers are initialised: rewarded,
  // interstitial, banner, app open.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"W RewardedAdManager不允许重复执行初始化", "W InterstitialAdManager不允许重复执行初始化",
                                                  "W BannerAdManager不允许重复执行初始化", "W AppOpenAdManager不允许重复执行初始化"}));
}

TEST_F(MobAds, ConsentAfterTheBootStartDoesNotStartTheSdkAgain) {
  Network();
  MobAdsManager::Init(host);
  Settle();
  MobAdsManager::StartConsentRequest();
  Settle();
  Settle();
  // The default consent settings lead through the three numbered steps without an error line.
  EXPECT_EQ(ConsentLines().size(), 3u);
  EXPECT_TRUE(Warnings().empty());
}

// One path through the consent flow: the consent settings as a JSON object, pasted into the
// network settings, and the complete list of lines the flow must log.
struct ConsentCase {
  const char* name;
  const char* consent;
  std::vector<std::string> lines;
};

class ConsentFlow : public MobAds, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentFlow, LogsItsStepsInOrderAndAlwaysStartsTheSdk) {
  Network(std::string(R"({"consent": )") + GetParam().consent + "}");
  MobAdsManager::StartConsentRequest();
  // Consent is answered asynchronously, so the SDK must not be up when the request returns.
  EXPECT_FALSE(MobAdsManager::initialized());
  // The update, the form and the SDK start each need time to complete, hence several rounds of
  // settling.
  for (int i = 0; i < 4; ++i) Settle();
  EXPECT_EQ(ConsentLines(), GetParam().lines);
  EXPECT_TRUE(MobAdsManager::initialized());
  EXPECT_TRUE(RewardedAdManager::adUnitId());
}

// With NotRequired the logged flag turns True at step 2; with Required it turns True only at step
// 3, after the form succeeds. An update error ends the flow before steps 2 and 3, while a form
// error adds its line after step 3. The SDK is started on all four paths, including the two with
// errors.
INSTANTIATE_TEST_SUITE_P(
    Paths, ConsentFlow,
    ::testing::Values(
        ConsentCase{"NoConsentNeeded",
                    R"({"requirement": "NotRequired"})",
                    {"I 1>StartConsentRequest>False", "I 2>ConsentInformation.Update>True", "I 3>LoadAndShowConsentFormIfRequired>True"}},
        ConsentCase{"UpdateError",
                    R"({"updateError": "Network unavailable"})",
                    {"I 1>StartConsentRequest>False", "I consentError>ConsentError(code=1, message=Network unavailable)"}},
        ConsentCase{"ConsentError",
                    R"({"requirement": "Required", "formError": "Form could not be loaded"})",
                    {"I 1>StartConsentRequest>False", "I 2>ConsentInformation.Update>False", "I 3>LoadAndShowConsentFormIfRequired>False",
                     "I formError>ConsentError(code=2, message=Form could not be loaded)"}},
        ConsentCase{"FormSuccess",
                    R"({"requirement": "Required"})",
                    {"I 1>StartConsentRequest>False", "I 2>ConsentInformation.Update>False", "I 3>LoadAndShowConsentFormIfRequired>True"}}),
    [](const auto& info) { return std::string(info.param.name); });

class PrivacyOptions : public MobAds, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(PrivacyOptions, AreOfferedOnlyWhenRequired) {
  Network(std::string(R"({"consent": {"requirement": ")") + GetParam().first + "\"}}");
  // Until a consent request has updated it, the status is Unknown whatever the network is set to
  // answer, and the options stay hidden.
  EXPECT_EQ(MobAdsManager::PrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Unknown);
  EXPECT_FALSE(MobAdsManager::IsShowPrivacyOptions());
  MobAdsManager::StartConsentRequest();
  for (int i = 0; i < 4; ++i) Settle();
  // The status name is a C string, so its text is compared rather than its pointer.
  EXPECT_STREQ(platform::ads::consent::StatusName(MobAdsManager::PrivacyOptionsRequirementStatus()), GetParam().first);
  EXPECT_EQ(MobAdsManager::IsShowPrivacyOptions(), GetParam().second);
  MobAdsManager::ResetConsent();
  // A reset discards the status obtained from the update, and the next reader sees Unknown again.
  EXPECT_EQ(MobAdsManager::PrivacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::Unknown);
}

INSTANTIATE_TEST_SUITE_P(Table, PrivacyOptions,
                         ::testing::Values(std::make_pair("Unknown", false), std::make_pair("NotRequired", false), std::make_pair("Required", true)));

TEST_F(MobAds, PrivacyOptionsFormWithoutCallbackLogsBeforeAndAfter) {
  Network();
  // A null callback is accepted: the form still runs to its end and logs the status on both sides.
  // No consent request was made, so both lines say Unknown.
  MobAdsManager::ShowPrivacyOptionsForm(nullptr);
  Settle();
  EXPECT_TRUE(Logged("I before>Unknown"));
  EXPECT_TRUE(Logged("I after>Unknown"));
}

TEST_F(MobAds, PrivacyOptionsFormErrorIsLoggedAndTheCallbackStillRuns) {
  Network(R"({"consent": {"requirement": "Required", "privacyFormError": "Privacy form unavailable"}})");
  // The flow has to run first, or the status logged before and after the form would be Unknown
  // instead of Required.
  MobAdsManager::StartConsentRequest();
  for (int i = 0; i < 4; ++i) Settle();
  int calls = 0;
  MobAdsManager::ShowPrivacyOptionsForm(Action::from([&] { ++calls; }));
  // The callback waits for the form to end and never runs inside the call itself.
  EXPECT_EQ(calls, 0);
  Settle();
  EXPECT_EQ(calls, 1);
  auto lines = engine::log::Captured();
  // A line that is missing gets the index lines.size(). The last check proves that the "after"
  // line exists, and because the two earlier indexes are smaller, those lines exist as well.
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("I before>Required"), at("E Error showing privacy options form with error: Privacy form unavailable"));
  EXPECT_LT(at("E Error showing privacy options form with error: Privacy form unavailable"), at("I after>Required"));
  EXPECT_LT(at("I after>Required"), static_cast<long>(lines.size()));
}

TEST(MainDefineIds, HaveTheNetworksFormAndDiffer) {
  for (const char* id : {MainDefine::admobRewardedAdId, MainDefine::admobInterstitialAdId, MainDefine::admobBannerAdId, MainDefine::admobAppOpenAdId})
    EXPECT_TRUE(MainDefine::IsAdUnitId(id)) << id;
  // Storing the ids as std::string makes the set compare text; a set of char pointers could count
  // two equal ids as different.
  std::set<std::string> distinct = {MainDefine::admobRewardedAdId, MainDefine::admobInterstitialAdId, MainDefine::admobBannerAdId,
                                    MainDefine::admobAppOpenAdId};
  EXPECT_EQ(distinct.size(), 4u);
  // An id is "ca-app-pub-", 16 digits, a slash and 10 digits. The samples each break one rule:
  // empty, too few digits before the slash, a dash for the slash, 9 digits after it, 11 digits
  // after it, a letter among the digits, and a wrong first letter.
  for (const char* bad : {"", "ca-app-pub-123/1234567890", "ca-app-pub-1234567890123456-1234567890", "ca-app-pub-1234567890123456/123456789",
                          "ca-app-pub-1234567890123456/12345678901", "ca-app-pub-12345678901234x6/1234567890", "xa-app-pub-1234567890123456/1234567890"})
    EXPECT_FALSE(MainDefine::IsAdUnitId(bad)) << bad;
}

}  // namespace
