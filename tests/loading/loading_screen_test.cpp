// The loading screen on the sample start scene (without the boot controller), with bundles served
// by a local server.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>

#include "engine/audio.h"
#include "engine/random.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/layout_node.h"
#include "loading/loading.h"
#include "platform/files.h"
#include "platform/http.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "support/boot_fixture.h"
#include "support/bundle_fixture.h"
#include "support/test_http_server.h"
#include "support/transfers.h"

namespace {

class LoadingScreenTest : public test::BootTest {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "en_US.UTF-8", 1);
    BootTest::SetUp();
    // The start scene without its boot controller: the screen is driven by the test.
    auto scene = nlohmann::json::parse(test::ReadFile(packageDir + "/scenes/LoadingScene.json"));
    for (auto& object : scene["objects"])
      if (object["name"] == "Boot") object["components"] = nlohmann::json::array({{{"type", "CoroutineManager"}}});
    test::WriteFile(packageDir + "/scenes/Screen.json", scene.dump());
  }
  void Show() {
    ASSERT_TRUE(engine::scenes::LoadScene("Screen"));
    Frames(1);
    screen = engine::SceneObject::FindObjectOfType<Loading>();
    ASSERT_NE(screen, nullptr);
    ResManager::Init();
  }
  // Runs the screen's Run as the boot controller would and reports when it has ended.
  void StartRun() {
    auto* manager = CoroutineManager::instance();
    runHandle = manager->StartRoutine(screen->Run());
  }
  bool Running() const { return engine::routines::IsRunning(runHandle); }
  bool RetryShown() const { return screen->textError->sceneObject()->activeSelf() && screen->button->sceneObject()->activeSelf(); }
  // One frame once no transfer is unfinished, those handed over but not started yet included:
  // the frames a download takes then depend on the frame clock, not on how quickly the network
  // and server threads get a core.
  void FrameAfterTransfers() {
    test::AwaitTransfers();
    Frames(1);
  }
  void PressRetry() {
    engine::ui::Rect r = engine::ui::RectOf(screen->button->sceneObject())->worldRect();
    engine::ui::input::Click(r.center());
  }
  // One bundle on the test server; `status` decides each answer.
  void Catalogue(const std::string& baseUrl, int size) {
    ResManager::PrepareForAb(baseUrl, {"game.ab", "Assets/Resources/a.txt", std::to_string(size), "1", "", ""}, {});
  }

  Loading* screen = nullptr;
  engine::RoutineHandle runHandle;
};

TEST_F(LoadingScreenTest, StartShowsTitleAndATipHidesTheRetryAndAnimatesTheBar) {
  Show();
  EXPECT_EQ(screen->lang, "en_");
  EXPECT_EQ(engine::SceneObject::Find("Text")->GetComponent<engine::ui::Text>()->text, "Loading");
  EXPECT_EQ(screen->textError->text, screen->GetStr(2));
  EXPECT_FALSE(screen->textError->sceneObject()->activeSelf());
  EXPECT_FALSE(screen->button->sceneObject()->activeSelf());
  EXPECT_NEAR(screen->barSize(), 0, 1e-3);
  Frames(60);
  EXPECT_GT(screen->barSize(), 0.05f);
  EXPECT_LT(screen->barSize(), 0.15f);
  Frames(70);
  EXPECT_NEAR(screen->barSize(), 0.15f, 1e-4);
  // The canvas and its camera outlive scene changes.
  EXPECT_TRUE(engine::SceneObject::Find("Canvas")->keptAcrossScenes());
  EXPECT_TRUE(engine::SceneObject::Find("UICamera")->keptAcrossScenes());
}

TEST_F(LoadingScreenTest, TheTipIsAlwaysTextThreeFourOrFive) {
  std::set<std::string> seen;
  for (int seed = 0; seed < 40; ++seed) {
    engine::Random::InitState(seed);
    Show();
    seen.insert(screen->textTips->text);
    // The screen's canvas and camera survive scene loads; take them away for the next round.
    engine::SceneObject::DestroyImmediate(engine::SceneObject::Find("Canvas"));
    engine::SceneObject::DestroyImmediate(engine::SceneObject::Find("UICamera"));
  }
  auto dict = loading::BuildLangDict();
  EXPECT_EQ(seen, (std::set<std::string>{loading::GetStr(dict, "en_", 3), loading::GetStr(dict, "en_", 4), loading::GetStr(dict, "en_", 5)}));
}

TEST_F(LoadingScreenTest, WithEverythingPresentTheBarStillTakesTheFullAnimation) {
  Show();
  StartRun();
  int frames = 0;
  float last = 0;
  while (Running() && frames < 600) {
    Frames(1);
    ++frames;
    EXPECT_GE(screen->barSize() + 1e-5f, last);  // never goes back without a failure
    last = screen->barSize();
  }
  EXPECT_FALSE(Running());
  // The in-out sine reaches 0.99 at about 93% of DUR_MIN; the next 0.1 s poll ends the screen.
  EXPECT_GE(frames / 60.0, 0.93 * Loading::DUR_MIN);
  EXPECT_LT(frames / 60.0, Loading::DUR_MIN + 0.2);
  EXPECT_GE(screen->barSize(), 0.98f);
}

// While a game is being developed the screen does not hold the game for the bar's minimum run:
// with everything present it ends within a few frames, the bar full.
TEST_F(LoadingScreenTest, WithoutTheMinimumRunTheScreenEndsWithTheDownload) {
  Loading::holdsMinimumRun = false;
  Show();
  StartRun();
  int frames = 0;
  while (Running() && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_FALSE(Running());
  EXPECT_LE(frames, 3);
  EXPECT_FLOAT_EQ(screen->barSize(), 1);
}

TEST_F(LoadingScreenTest, TheBarNeverRunsAheadOfASlowDownloadNorShowsLessThanTheStart) {
  std::string noise(200000, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random() & 0xff);  // does not compress
  const std::string bundle = test::BundleBytes({{"Assets/Resources/a.txt", noise}});
  const int size = static_cast<int>(bundle.size());
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/game.ab", [&bundle](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(bundle.size(), "application/octet-stream", [&bundle](size_t offset, size_t length, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        size_t n = std::min<size_t>({length, 10000, bundle.size() - offset});
        return sink.write(bundle.data() + offset, n);
      });
    });
  });
  Show();
  Catalogue(server.Url(""), size);
  ResItem* item = ResManager::resItemList().front().get();
  StartRun();
  float lastTrue = 0;
  int frames = 0;
  while (Running() && frames < 3000) {
    Frames(1);
    platform::http::WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(2));  // the server's next piece
    ++frames;
    // The download's own progress: its request's, also once the body is in and being written.
    float progress = item->abFileExists ? 1.0f : item->downloadProgress;
    for (const auto& queued : ResManager::downloadItemList())
      if (queued->resItem == item && queued->request) progress = std::max(progress, queued->request->downloadProgress());
    lastTrue = std::max(lastTrue, progress);
    if (!item->abFileExists && frames > 6) {  // from the first 0.1 s poll on
      EXPECT_GE(screen->barSize(), 0.15f - 1e-5f);
      EXPECT_LE(screen->barSize(), std::max(0.15f, lastTrue) + 1e-4f);
    }
  }
  EXPECT_FALSE(Running());
  EXPECT_TRUE(item->abFileExists);
  EXPECT_EQ(std::filesystem::file_size(dataDir + "/game.ab"), static_cast<uintmax_t>(size));
}

TEST_F(LoadingScreenTest, AFailedLoadShowsRetryAndTheNextPressLoadsAgainFromTheStart) {
  const std::string bundle = test::BundleBytes({{"Assets/Resources/a.txt", "a"}});
  std::atomic<bool> broken{true};
  test::TestHttpServer server([&](httplib::Server& s) {
    s.Get("/game.ab", [&](const httplib::Request&, httplib::Response& res) {
      if (broken) {
        res.status = 503;
        return;
      }
      res.set_content(bundle, "application/octet-stream");
    });
  });
  Show();
  Catalogue(server.Url(""), static_cast<int>(bundle.size()));
  StartRun();
  for (int i = 0; i < 600 && !RetryShown(); ++i) FrameAfterTransfers();
  ASSERT_TRUE(RetryShown());
  float stopped = screen->percent;
  Frames(20);
  EXPECT_FLOAT_EQ(screen->percent, stopped);  // the animation was stopped with the failure

  broken = false;
  PressRetry();
  Frames(1);
  EXPECT_FALSE(RetryShown());
  EXPECT_LT(screen->percent, 0.2f);  // a new animation from 0.15
  for (int i = 0; i < 600 && Running(); ++i) FrameAfterTransfers();
  EXPECT_FALSE(Running());
  EXPECT_TRUE(ResManager::resItemList().front()->abFileExists);
}

TEST_F(LoadingScreenTest, APressBeforeTheRetryIsShownDoesNotCount) {
  Show();
  screen->isClickRetry = true;
  engine::RoutineHandle retry = CoroutineManager::AddCoroutine(screen->ShowRetry());
  Frames(3);
  EXPECT_TRUE(engine::routines::IsRunning(retry));
  EXPECT_TRUE(RetryShown());
  PressRetry();
  Frames(1);
  EXPECT_FALSE(engine::routines::IsRunning(retry));
  EXPECT_FALSE(RetryShown());
}

TEST_F(LoadingScreenTest, ClearLoadingAndRemoveAudioListener) {
  Loading::RemoveAudioListener();  // no screen yet: nothing happens
  Loading::ClearLoading();
  Show();
  auto* canvas = engine::SceneObject::Find("Canvas");
  Loading::RemoveAudioListener();
  EXPECT_FALSE(canvas->GetComponent<engine::AudioListener>()->enabled());
  engine::Ref<engine::SceneObject> canvasRef(canvas), cameraRef(engine::SceneObject::Find("UICamera"));
  Loading::ClearLoading();
  Loading::ClearLoading();  // a second call does nothing
  Frames(3);
  EXPECT_TRUE(canvasRef);
  Frames(6);
  EXPECT_FALSE(canvasRef);
  EXPECT_FALSE(cameraRef);
}

}  // namespace
