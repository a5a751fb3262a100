/*
 * Runs the boot sequence against a test package and checks its results: the active scene, the
 * random seed, the music volume, the order of ads, analytics and network clock, and the hand-over
 * to the game's entry function. The tests prepare settings, clock sources or entry points first,
 * because the sequence reads them while it runs, then call Boot() and step further frames where a
 * result comes later. They judge the outcome by captured log lines, recorded analytics events and
 * the objects left in the scene. The boot controller removes itself at the end, while its object
 * and the scheduler on it live on. The last test needs no boot, as it only looks at static state
 * shared by two classes.
 */
#include "boot/main.h"

#include "ads/mob_ads_manager.h"

#include <gtest/gtest.h>

#include "boot/entry_points.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "loading/loading.h"
#include "platform/app_services.h"
#include "sched/coroutine_manager.h"
#include "support/boot_fixture.h"

namespace {

using test::BootTest;

TEST_F(BootTest, StartSceneGuardLoadsTheStartSceneOnlyWhenAnotherIsActive) {
  test::WriteFile(packageDir + "/scenes/Other.json", R"({"objects":[{"name":"stranger"}]})");
  // The extra scene holds an object of its own; that it is gone afterwards shows that the start
  // scene replaced this one and was not added to it.
  ASSERT_TRUE(engine::scenes::LoadScene("Other"));
  Main::Initialize();
  EXPECT_EQ(engine::scenes::ActiveSceneName(), "LoadingScene");
  EXPECT_EQ(engine::SceneObject::Find("stranger"), nullptr);

  // The pointer is kept to compare objects and not just names: a second load would build a new
  // Boot object under the same name.
  engine::SceneObject* boot = engine::SceneObject::Find("Boot");
  Main::Initialize();  // already in the start scene: nothing is loaded again
  EXPECT_EQ(engine::SceneObject::Find("Boot"), boot);
}

TEST_F(BootTest, RandomSeedComesFromTheLocalTime) {
  // Hours, minutes, seconds and milliseconds sit side by side as decimal digits: 10 * 10000000 +
  // 20 * 100000 + 30 * 1000 + 400 = 102030400. The last millisecond of a day gives 235959999, well
  // inside a 32-bit int.
  EXPECT_EQ(Main::SeedFromTime(10, 20, 30, 400), 102030400);
  EXPECT_EQ(Main::SeedFromTime(23, 59, 59, 999), 235959999);
  engine::WallClock::SetSourceForTesting([] { return engine::LocalTime{10, 20, 30, 400}; });
  Boot();
  EXPECT_EQ(engine::Random::seed(), 102030400);
}

class BgmVolume : public BootTest, public ::testing::WithParamInterface<std::pair<std::optional<int>, float>> {};

TEST_P(BgmVolume, StoredSettingGivesTheVolume) {
  auto [stored, volume] = GetParam();
  // Stored before Boot(), as the volume is set during the start. An empty optional leaves the
  // setting absent, which is the first launch.
  if (stored) engine::Settings::SetInt("SETTING_BGMUSIC", *stored);
  Boot();
  auto* bgm = engine::SceneObject::Find("BgmAudioSource");
  ASSERT_NE(bgm, nullptr);
  EXPECT_FLOAT_EQ(bgm->GetComponent<engine::AudioPlayer>()->volume, volume);
  EXPECT_TRUE(bgm->keptAcrossScenes());
}

// An absent setting counts as on. The row with 2 shows that only the value 1 means on, not just
// anything other than 0.
INSTANTIATE_TEST_SUITE_P(Table, BgmVolume,
                         ::testing::Values(std::make_pair(std::optional<int>{}, 1.0f), std::make_pair(std::optional<int>{1}, 1.0f),
                                           std::make_pair(std::optional<int>{0}, 0.0f), std::make_pair(std::optional<int>{2}, 0.0f)));

TEST_F(BootTest, InitStartsTheAdsWithTheBootObjectsSchedulerAfterAnalytics) {
  Boot();
  auto lines = engine::log::Captured();
  size_t ads = IndexOf(lines, "I MobAdsManager.Init");
  ASSERT_NE(ads, std::string::npos);
  EXPECT_LT(IndexOf(lines, "I ------start------"), ads);
  EXPECT_LT(ads, IndexOf(lines, "I Social SDK: initialised"));
  EXPECT_TRUE(platform::analytics::IsInitialized());
  ASSERT_NE(MobAdsManager::routineHost(), nullptr);
  // The ads run their routines on the scheduler of the Boot object, which survives scene changes;
  // a scheduler in an ordinary scene would go with it.
  EXPECT_EQ(MobAdsManager::routineHost(), engine::SceneObject::Find("Boot")->GetComponent<CoroutineManager>());
}

TEST_F(BootTest, StartSequenceRunsInOrder) {
  Boot();
  // The dependency check finishes outside the frame, so its log line is only certain to be there
  // after this wait.
  platform::appservices::WaitForPendingChecks();
  auto lines = engine::log::Captured();
  size_t start = IndexOf(lines, "I ------start------");
  size_t social = IndexOf(lines, "I Social SDK: initialised");
  size_t tutorial = IndexOf(lines,
                            "I Social SDK: app event completed_tutorial content_id=\"tutorial_step_3\" description=\"First step in the "
                            "tutorial, clicking the first button!\" success=\"2\"");
  size_t deps = IndexOf(lines, "I CheckAndFixDependenciesAsync Available");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(tutorial, std::string::npos);
  ASSERT_NE(deps, std::string::npos);
  // The social line needs no check for being found: a missing one would give the largest index,
  // and the comparison with the tutorial line would then fail.
  EXPECT_LT(start, social);
  EXPECT_LT(social, tutorial);
  EXPECT_TRUE(platform::appservices::HasDefaultInstance());

  auto events = AnalyticsLines();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0]["kind"], "initialize");  // initialised during Init, before the first event
  // The network clock starts (step 4) before the first progress event (step 5); its query's first
  // event goes out inside TimeManager.Init.
  EXPECT_EQ(events[1]["kind"], "design");
  EXPECT_EQ(events[1]["fields"]["eventId"], "ServerTimes:Connect");
  EXPECT_EQ(events[2]["kind"], "design");
  EXPECT_EQ(events[2]["fields"]["eventId"], "EnterProgress:Loading");

  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_TRUE(engine::SceneObject::Find("AnalyticsSettings")->keptAcrossScenes());
}

TEST_F(BootTest, StartSequenceStartsTheNetworkClockOnTheDeviceTime) {
  // Both clocks have to agree exactly below, so the device time is held still at a round number of
  // seconds.
  engine::WallClock::SetUtcSourceForTesting([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'900'000'000)); });
  Boot();
  EXPECT_NE(TimeManager::currentClient(), nullptr);
  EXPECT_EQ(TimeManager::timestamp(), 1'900'000'000);
  EXPECT_FALSE(TimeManager::enabled());
}

TEST_F(BootTest, OnIosAnalyticsStartsOnlyWithTheTrackingAnswer) {
  ConfigureApp(engine::Platform::Ios);
  Boot();
  auto events = AnalyticsLines();
  // An exact count, so an initialize event sent before the player has answered would fail here. It
  // may only come as the fourth event, one frame later.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["kind"], "tracking_request");
  EXPECT_EQ(events[1]["fields"]["eventId"], "ServerTimes:Connect");
  EXPECT_EQ(events[2]["fields"]["eventId"], "EnterProgress:Loading");
  Frames(1);  // the answer reaches the frame thread
  events = AnalyticsLines();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3]["kind"], "initialize");
  EXPECT_EQ(Main::platform, EnumPLATFORM::android);  // android on every device
}

TEST_F(BootTest, PlatformTurnsAndroidInTheFirstStage) {
  ASSERT_TRUE(engine::scenes::LoadScene("LoadingScene"));
  // Loading the scene alone changes nothing; the value turns with the first frame.
  EXPECT_EQ(Main::platform, EnumPLATFORM::editor);
  Frames(1);
  EXPECT_EQ(Main::platform, EnumPLATFORM::android);
}

TEST_F(BootTest, WithoutServersTheDirectStartReportsTheMissingGameAndTheSchedulerLivesOn) {
  Boot();
  Frames(3);  // "http.dat" is read through the HTTP client
  auto lines = engine::log::Captured();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("E No game to start") && l.find("MainManager.Init") != std::string::npos; }));
  auto* loading = engine::SceneObject::FindObjectOfType<Loading>();
  ASSERT_NE(loading, nullptr);
  EXPECT_NE(loading->errorText().find("MainManager.Init"), std::string::npos);

  engine::SceneObject* boot = engine::SceneObject::Find("Boot");
  EXPECT_EQ(boot->GetComponent<Main>(), nullptr);  // removed itself at the end of the frame
  EXPECT_NE(boot->GetComponent<CoroutineManager>(), nullptr);
  EXPECT_TRUE(boot->keptAcrossScenes());

  int ticks = 0;
  // Counts on the 60 frames a second set at the start: 61 frames pass one full second and stay
  // clear of the second one.
  CoroutineManager::AddSecondTimer(Action::from([&] { ++ticks; }));
  Frames(61);
  EXPECT_EQ(ticks, 1);
}

TEST_F(BootTest, DirectStartCallsTheCompiledInEntry) {
  int called = 0;
  // Registered before Boot(), because the direct start looks the function up by these two names.
  // The test above shows what a start without it reports.
  entry_points::Register("MainManager", "Init", [&] { ++called; });
  Boot();
  Frames(3);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(engine::SceneObject::Find("Boot")->GetComponent<Main>(), nullptr);
}

}  // namespace

// Scripts read and write the language through Main; the loading screen keeps it below the boot
// controller.
TEST(HostState, MainsLanguageIsTheLoadingScreensLanguage) {
  // Written through one name and read through the other, then cleared the other way round, so a
  // copy kept in either class would be noticed. The reset also leaves no language behind for later
  // tests.
  Main::lang_country = "fr_FR";
  EXPECT_EQ(Loading::langCountry, "fr_FR");
  Loading::langCountry.reset();
  EXPECT_FALSE(Main::lang_country.has_value());
}
