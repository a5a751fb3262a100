// The sample game end to end, as processes: pack the staged sample content (with the game's
// assembly), serve it on 127.0.0.1, cold-start the player from an empty data folder and play the
// first level with scripted taps; then start again with every bundle present.
#include <gtest/gtest.h>
#include <signal.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sntp_serve.h"
#include "support/engine_fixture.h"
#include "support/process.h"

namespace {

class SampleGame : public ::testing::Test {
 protected:
  void SetUp() override {
    work = test::MakeTempDir("gh-game");
    std::filesystem::copy(std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", work + "/package", std::filesystem::copy_options::recursive);
    const std::string content = GAMEHOST_SAMPLE_CONTENT_DIR;
    // The game's assembly is signed, so the player checks it before it runs.
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "keygen", work + "/signing"}, work + "/keygen.log")), 0);
    const std::string key = work + "/signing.key";
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", content, "--out", work + "/site", "--sign-key", key}, work + "/pack.log")), 0);
    ASSERT_NE(timeServer.Start(), 0) << timeServer.error();
    server = test::Spawn({GAMEHOST_BINARY, "serve", work + "/site", "--port", "0", "--log"}, work + "/serve.log");
    for (int i = 0; i < 500 && url.empty(); ++i) {
      url = test::FindLocalUrl(test::ReadFile(work + "/serve.log"));
      if (url.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(url.empty()) << test::ReadFile(work + "/serve.log");
    ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", content, "--out", work + "/site", "--package", work + "/package", "--server", url,
                                          "--sign-key", key},
                                         work + "/pack2.log")),
              0);
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGKILL);
      test::WaitExit(server);
    }
    std::filesystem::remove_all(work);
  }

  // Runs the player headless with an input script; its exit code. The frame limit only guards
  // against a script that never finishes.
  int Play(const std::string& script, const std::string& logName) {
    test::WriteFile(work + "/input.txt", script);
    return test::WaitExit(test::Spawn({GAMEHOST_BINARY, "run", "--package", work + "/package", "--data", work + "/data", "--platform", "android",
                                       "--headless", "--input", work + "/input.txt", "--frames", "20000", "--time-servers",
                                       timeServer.endpoint() + "," + timeServer.endpoint()},
                                      work + "/" + logName));
  }

  // Bundle requests the server has answered since `from` (a length of its log).
  int BundleRequests(size_t from) {
    std::istringstream in(test::ReadFile(work + "/serve.log").substr(from));
    int count = 0;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("GET ", 0) == 0 && line.find(".ab ") != std::string::npos) ++count;
    return count;
  }

  static SDL_Color PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    SDL_Color c;
    SDL_GetRGBA(p, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }
  static bool Near(SDL_Color c, int r, int g, int b, int tolerance = 12) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
  }

  std::string work, url;
  pid_t server = -1;
  sntp::Responder timeServer;  // the player's time server, in this process on 127.0.0.1
};

// Level 1 is "RRBB BBRR .": three pours solve it.
constexpr const char* kSolveFirstLevel =
    "wait GameScreen\n"
    "0 wait Tube0\n"
    "40 screenshot first.png\n"
    "20 tap Tube0\n"
    "20 tap Tube2\n"
    "60 tap Tube1\n"
    "20 tap Tube0\n"
    "60 tap Tube2\n"
    "20 tap Tube1\n"
    "0 wait WinPanel\n"
    "10 quit\n";

// On to level 2, then back to level 1 through the level picker (rows scroll inside a page): the
// first row is dragged sideways a little before its first button is tapped.
constexpr const char* kPickLevelOne =
    "30 tap NextButton\n"
    "30 tap LevelsButton\n"
    "30 wait Chapter1\n"
    "5 expect Level1Button\n"
    "0 drag Chapter1 -60 0 20\n"
    "40 expect Level1Button\n"
    "0 tap Level1Button\n"
    "30 quit\n";

// The x of every "Input script: NAME is there at X,Y" line of the log, in order.
std::vector<int> PlacesOf(const std::string& log, const std::string& name) {
  std::vector<int> xs;
  const std::string marker = "Input script: " + name + " is there at ";
  for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) xs.push_back(std::atoi(log.c_str() + at + marker.size()));
  return xs;
}

TEST_F(SampleGame, ColdStartShowsTheGameInsteadOfTheLoadingScreenAndScriptedTapsSolveTheFirstLevel) {
  std::string script = kSolveFirstLevel;
  script.replace(script.find("10 quit\n"), 8, kPickLevelOne);
  script.replace(script.find("first.png"), 9, work + "/first.png");
  ASSERT_EQ(Play(script, "run1.log"), 0) << test::ReadFile(work + "/run1.log");
  std::string log = test::ReadFile(work + "/data/gamehost.log");
  EXPECT_NE(log.find("Sort puzzle: MainManager.Init"), std::string::npos) << log;
  EXPECT_NE(log.find("Sort puzzle: level 1 started (3 tubes)"), std::string::npos) << log;
  EXPECT_NE(log.find("Sort puzzle: level 1 solved in 3 moves"), std::string::npos) << log;
  // The tutorial's mark lay over the first two tubes tapped and let the taps through to them.
  EXPECT_NE(log.find("Sort puzzle: tutorial shown"), std::string::npos) << log;
  EXPECT_NE(log.find("Sort puzzle: tutorial done"), std::string::npos) << log;
  size_t second = log.find("Sort puzzle: level 2 started");
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_NE(log.find("Sort puzzle: level 1 started", second), std::string::npos) << "picked in the level picker\n" << log;
  // The drag scrolled the row: its first button moved left with it.
  std::vector<int> places = PlacesOf(log, "Level1Button");
  ASSERT_EQ(places.size(), 2u) << log;
  EXPECT_LT(places[1], places[0] - 30) << log;
  // Going on to level 2 opened an interstitial; headless it did not hold up the taps that followed.
  EXPECT_NE(log.find("InterstitialAd OnAdOpening"), std::string::npos) << log;
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
  EXPECT_EQ(log.find("unverified"), std::string::npos) << log;
  EXPECT_EQ(BundleRequests(0), 6);  // every level-1 bundle of the manifest, once

  // The game's canvas draws behind the loading screen's camera: its colours show only once the
  // loading canvas and camera are gone.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Surface* loaded = IMG_Load((work + "/first.png").c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(Near(PixelAt(shot, 8, 8), 23, 33, 69)) << "the top of the game's background";
  int red = 0, blue = 0;
  for (int y = 0; y < shot->h; y += 2)
    for (int x = 0; x < shot->w; x += 2) {
      SDL_Color c = PixelAt(shot, x, y);
      if (Near(c, 0xF2, 0x54, 0x5B, 30)) ++red;
      if (Near(c, 0x3D, 0x8B, 0xFD, 30)) ++blue;
    }
  SDL_FreeSurface(shot);
  EXPECT_GT(red, 200) << "red pieces on the board";
  EXPECT_GT(blue, 200) << "blue pieces on the board";
}

TEST_F(SampleGame, SecondStartWithEveryBundlePresentDownloadsNothingAndGoesOnAtTheReachedLevel) {
  std::string script = kSolveFirstLevel;
  script.replace(script.find("40 screenshot first.png\n"), 24, "");
  ASSERT_EQ(Play(script, "run1.log"), 0) << test::ReadFile(work + "/run1.log");
  size_t served = test::ReadFile(work + "/serve.log").size();

  ASSERT_EQ(Play("wait GameScreen\n10 quit\n", "run2.log"), 0) << test::ReadFile(work + "/run2.log");
  EXPECT_EQ(BundleRequests(served), 0) << test::ReadFile(work + "/serve.log").substr(served);
  std::string second = test::ReadFile(work + "/run2.log");
  EXPECT_NE(second.find("Sort puzzle: MainManager.Init"), std::string::npos) << second;
  EXPECT_NE(second.find("Sort puzzle: level 2 started"), std::string::npos) << second;

  // An expectation that does not hold ends the run with status 3. At the first frame the loading
  // screen is up, and its objects are not the game's.
  EXPECT_EQ(Play("0 expect Loading\n600 quit\n", "run3.log"), 3) << test::ReadFile(work + "/run3.log");
  EXPECT_NE(test::ReadFile(work + "/run3.log").find("Input script line 1: expected an active object named Loading, found none"), std::string::npos)
      << test::ReadFile(work + "/run3.log");
}

// The +1 Tube button plays a rewarded ad; headless it closes by itself as watched through, and only
// then does the fourth tube appear. The banner and the pooled formats came up with the game.
TEST_F(SampleGame, AWatchedRewardedAdGivesOneExtraEmptyTube) {
  ASSERT_EQ(Play("wait GameScreen\n0 wait Tube0\n120 tap ExtraTubeButton\n0 wait Tube3\n30 tap ExtraTubeButton\n600 quit\n", "run1.log"), 0)
      << test::ReadFile(work + "/run1.log");
  std::string log = test::ReadFile(work + "/data/gamehost.log");
  EXPECT_NE(log.find("MobAdsManager.Init"), std::string::npos) << log;
  // Each pooled format asked for an ad, named by its ad-unit id.
  std::string analytics = test::ReadFile(work + "/data/analytics.jsonl");
  for (const char* type : {"RewardedVideo", "Interstitial"})
    EXPECT_NE(analytics.find(std::string("\"action\":\"Request\",\"adType\":\"") + type + "\",\"network\":\"admob\",\"placement\":\"ca-app-pub-"),
              std::string::npos)
        << type << "\n" << analytics;
  size_t reward = log.find("Sort puzzle: rewarded ad: FINISHED");
  ASSERT_NE(reward, std::string::npos) << log;
  EXPECT_NE(log.find("Sort puzzle: extra tube added (4 tubes)", reward), std::string::npos) << log;
  EXPECT_EQ(log.find("extra tube added (5 tubes)"), std::string::npos) << "one extra tube a level\n" << log;
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

}  // namespace
