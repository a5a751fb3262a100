// The sample game end to end, as processes: pack the staged sample content (with the game's
// assembly), serve it on 127.0.0.1, cold-start the player from an empty data folder and play the
// first level with scripted taps; then start again with every bundle present.
#include <gtest/gtest.h>
#include <signal.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sntp_serve.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

class SampleGame : public ::testing::Test {
 protected:
  void SetUp() override {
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
  }

  // Runs the player headless with an input script; its exit code. The frame limit only guards
  // against a script that never finishes.
  int Play(const std::string& script, const std::string& logName, std::vector<std::string> extra = {}, int frameLimit = 20000) {
    test::WriteFile(work + "/input.txt", script);
    std::vector<std::string> command = {GAMEHOST_BINARY, "run", "--package", work + "/package", "--data", work + "/data", "--platform", "android",
                                        "--headless", "--input", work + "/input.txt", "--frames", std::to_string(frameLimit), "--time-servers",
                                        timeServer.endpoint() + "," + timeServer.endpoint()};
    command.insert(command.end(), extra.begin(), extra.end());
    return test::WaitExit(test::Spawn(command, work + "/" + logName));
  }

  // Stores a setting as the game would have stored it in an earlier run.
  void StoreSetting(const std::string& key, int value) {
    std::filesystem::create_directories(work + "/data");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((work + "/data/settings.db").c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                      "INSERT OR REPLACE INTO settings(key, value) VALUES('" + key + "', " + std::to_string(value) + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  // Bundle requests the server has answered since `from` (a length of its log).
  int BundleRequests(size_t from) {
    std::istringstream in(test::ReadFile(work + "/serve.log").substr(from));
    int count = 0;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("GET ", 0) == 0 && line.find(".ab ") != std::string::npos) ++count;
    return count;
  }

  // Seconds of the day at which the first log line holding `text` was written.
  static double LoggedAt(const std::string& log, const std::string& text) {
    size_t at = log.find(text);
    if (at == std::string::npos) return -1e9;
    size_t line = log.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0;
    double seconds = 0;
    if (std::sscanf(log.c_str() + line, "[%d-%d-%d %d:%d:%lf]", &year, &month, &day, &hours, &minutes, &seconds) != 6) return -1e9;
    return hours * 3600 + minutes * 60 + seconds;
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

  test::TempFolder folder{"gh-game"};
  const std::string work = folder.path();
  std::string url;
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
// then does the fourth tube appear. The banner and the pooled formats came up with the game. The
// level clock stood still under the ad (1.5 s, not the network's 5, to keep the test short) and
// the level picker (2 s).
TEST_F(SampleGame, AWatchedRewardedAdGivesOneExtraEmptyTube) {
  std::string script = kSolveFirstLevel;
  script.replace(script.find("40 screenshot first.png\n"), 24,
                 "120 tap ExtraTubeButton\n0 wait Tube3\n30 tap ExtraTubeButton\n10 tap LevelsButton\n0 wait Chapter1\n120 tap CloseButton\n");
  test::WriteFile(work + "/ads.json", R"({"rewarded": {"openSeconds": 1.5}})");
  ASSERT_EQ(Play(script, "run1.log", {"--ads", work + "/ads.json"}), 0) << test::ReadFile(work + "/run1.log");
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
  // The level's time leaves out the 3.5 s under the ad and the picker, by the log's own clock.
  const std::string solvedIn = "Sort puzzle: level 1 solved in 3 moves, ";
  size_t solved = log.find(solvedIn);
  ASSERT_NE(solved, std::string::npos) << log;
  int minutes = -1, seconds = -1;
  ASSERT_EQ(std::sscanf(log.c_str() + solved + solvedIn.size(), "%d:%d", &minutes, &seconds), 2) << log;
  double played = LoggedAt(log, solvedIn) - LoggedAt(log, "Sort puzzle: level 1 started");
  double paused = LoggedAt(log, "RewardedAd OnAdClosed") - LoggedAt(log, "RewardedAd OnAdOpening") +
                  LoggedAt(log, "Input script: tap CloseButton") - LoggedAt(log, "Input script: Chapter1 is there");
  EXPECT_GT(paused, 3);
  EXPECT_NEAR(minutes * 60 + seconds, played - paused, 2.0) << "timed without the ad and the picker\n" << log;
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

// A player a step ahead of the board and of the tutorial, on level 1 ("RRBB BBRR ."). The mark
// follows the board: a tube lifted and put back, or a tap on the empty tube with nothing lifted,
// does not move the tutorial on; a refused pour vibrates. Taps made during a pour (a tube, then
// another, then "+1 Tube") act in order once it ends: the second pour starts, and the ad waits for
// its end. The hint's wait stands still under the ad and starts afresh when it closes.
TEST_F(SampleGame, TapsDuringAPourWaitForItTheTutorialFollowsTheBoardAndTheHintWaitsForTheAd) {
  test::WriteFile(work + "/ads.json", R"({"rewarded": {"loadLatency": 0, "openSeconds": 3}})");
  const std::string script = "wait GameScreen\n0 wait Tube0\n40 tap Tube0\n20 tap Tube0\n20 tap Tube2\n20 layout " + work +
                             "/mark.json\n"
                             "0 tap Tube1\n20 tap Tube0\n"                    // RR onto B: refused
                             "20 tap Tube0\n20 tap Tube2\n"                   // BB into the empty tube
                             "5 tap Tube1\n5 tap Tube0\n5 tap ExtraTubeButton\n"  // during that pour
                             "0 wait Tube3\n400 tap Tube1\n20 tap Tube2\n0 wait WinPanel\n10 quit\n";
  ASSERT_EQ(Play(script, "run1.log", {"--ads", work + "/ads.json"}, 3000), 0) << test::ReadFile(work + "/run1.log");
  std::string log = test::ReadFile(work + "/data/gamehost.log");
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;

  // Until the first pour the mark stayed where the next step is: over the first tube.
  nlohmann::json layout = nlohmann::json::parse(test::ReadFile(work + "/mark.json"), nullptr, false);
  ASSERT_FALSE(layout.is_discarded());
  std::map<std::string, std::array<int, 4>> rects;
  for (const auto& object : layout["objects"]) rects[object["name"].get<std::string>()] = object["rect"].get<std::array<int, 4>>();
  ASSERT_TRUE(rects.count("TapHint") && rects.count("Tube0")) << layout.dump();
  auto [mx, my, mw, mh] = rects["TapHint"];
  auto [tx, ty, tw, th] = rects["Tube0"];
  EXPECT_TRUE(mx + mw / 2 >= tx && mx + mw / 2 <= tx + tw && my + mh / 2 >= ty && my + mh / 2 <= ty + th) << layout.dump();
  size_t refused = log.find("vibrate 40 ms (no vibrator on this desktop)");
  ASSERT_NE(refused, std::string::npos) << "what a phone's vibrator would do is logged\n" << log;
  EXPECT_GT(log.find("Sort puzzle: tutorial done"), refused) << "done only once the player has poured\n" << log;
  EXPECT_NE(log.find("Sort puzzle: tutorial done"), std::string::npos) << log;

  // The two taps made during the first pour made the second; "+1 Tube" then played its ad.
  EXPECT_NE(log.find("Sort puzzle: extra tube added (4 tubes)"), std::string::npos) << log;
  EXPECT_NE(log.find("Sort puzzle: level 1 solved in 3 moves"), std::string::npos) << log;

  // The hint came 6 s after the ad closed, not 6 s after the last pour (under the ad).
  double opened = LoggedAt(log, "RewardedAd OnAdOpening"), closed = LoggedAt(log, "RewardedAd OnAdClosed");
  double hint = LoggedAt(log, "Sort puzzle: hint shown");
  ASSERT_GT(closed - opened, 2.5) << log;
  EXPECT_GT(hint - closed, 5.5) << log;
  EXPECT_LT(hint - closed, 7) << log;
}

// The layout of every level and of the level picker at the window shapes of common phones and a
// tablet: the board fits between the header and the buttons, and the banner covers no button.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool Overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h && w > 0 && h > 0 && o.w > 0 && o.h > 0; }
};
Box BoxOf(const nlohmann::json& rect) { return {rect[0].get<int>(), rect[1].get<int>(), rect[2].get<int>(), rect[3].get<int>()}; }
bool EndsWith(const std::string& s, const std::string& end) { return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0; }

// A window shape and what its boards look like: tubes stand in one row up to this many (two rows
// above), and every tube is wide enough for a finger.
struct WindowShape {
  const char* window;
  size_t mostTubesInOneRow;
};
constexpr int kLeastTubeWidth = 44;

class SampleGameLayout : public SampleGame, public ::testing::WithParamInterface<WindowShape> {};

TEST_P(SampleGameLayout, NoTubeCoversTheHeaderAButtonOrTheHintAndNoButtonLiesUnderTheBanner) {
  StoreSetting("sort.reachedLevel", 8);
  StoreSetting("sort.tutorialDone", 1);
  test::WriteFile(work + "/ads.json", R"({"rewarded": {"loadLatency": 0, "openSeconds": 0.2}, "banner": {"loadLatency": 0}})");
  constexpr int kLevels = 8;
  // The reached level comes first; a Restart tapped during a pour restarts it once the pour is
  // over. The extra tube then makes its board the largest the game has.
  std::string script = "wait GameScreen\n0 wait Tube0\n60 tap Tube0\n10 tap Tube6\n3 tap RestartButton\n60 layout " + work +
                       "/start.json\n0 tap ExtraTubeButton\n0 wait Tube8\n2 layout " + work + "/extra.json\n";
  for (int level = 1; level <= kLevels; ++level) {
    script += "2 tap LevelsButton\n0 wait Chapter1\n";
    if (level == 1) script += "15 layout " + work + "/picker.json\n";
    // The second chapter lies below the first: in a low window the page is scrolled up to it.
    if (level > 4) script += "15 drag Chapter1 0 -300 10\n40 expect Level" + std::to_string(level) + "Button\n";
    script += "2 tap Level" + std::to_string(level) + "Button\n3 layout " + work + "/level" + std::to_string(level) + ".json\n";
  }
  script += "0 quit\n";
  const WindowShape shape = GetParam();
  ASSERT_EQ(Play(script, "run.log", {"--window", shape.window, "--ads", work + "/ads.json"}), 0) << test::ReadFile(work + "/run.log");
  std::string log = test::ReadFile(work + "/data/gamehost.log");
  ASSERT_NE(log.find("extra tube added (9 tubes)"), std::string::npos) << log;
  size_t restarted = log.find("Sort puzzle: level 8 started", log.find("Sort puzzle: level 8 started") + 1);
  EXPECT_LT(restarted, log.find("extra tube added")) << "restarted after the pour\n" << log;
  for (int level = 1; level <= kLevels; ++level)
    EXPECT_NE(log.find("Sort puzzle: level " + std::to_string(level) + " started", log.find("extra tube added")), std::string::npos)
        << "picked in the level picker\n" << log;

  std::vector<std::string> dumps = {"start", "extra", "picker"};
  for (int level = 1; level <= kLevels; ++level) dumps.push_back("level" + std::to_string(level));
  for (const auto& dump : dumps) {
    SCOPED_TRACE(dump);
    nlohmann::json layout = nlohmann::json::parse(test::ReadFile(work + "/" + dump + ".json"), nullptr, false);
    ASSERT_FALSE(layout.is_discarded());
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(shape.window, "%dx%d", &w, &h), 2);
    EXPECT_EQ(layout["window"], nlohmann::json({w, h}));
    std::optional<Box> banner;
    for (const auto& overlay : layout["overlays"])
      if (overlay["name"] == "banner") banner = BoxOf(overlay["rect"]);
    ASSERT_TRUE(banner) << "the banner is shown at the bottom";
    EXPECT_EQ(banner->y + banner->h, h);
    // An adaptive banner is about a sixth of the shorter side tall, however the window is held.
    EXPECT_LE(banner->h, std::min(w, h) * 16 / 100);
    std::vector<std::pair<std::string, Box>> tubes, keepClear;
    for (const auto& object : layout["objects"]) {
      std::string name = object["name"], path = object["path"];
      Box box = BoxOf(object["rect"]);
      if (name.rfind("Tube", 0) == 0 && path == "GameScreen/Board/" + name) tubes.push_back({name, box});
      bool header = path == "GameScreen/Header/Title" || path == "GameScreen/Header/Clock" || path == "GameScreen/Header/Moves";
      if (header || name == "Hint" || EndsWith(name, "Button")) keepClear.push_back({path, box});
      if (EndsWith(name, "Button")) EXPECT_FALSE(box.Overlaps(*banner)) << path << " lies under the banner";
    }
    if (dump == "picker") continue;  // the picker covers the board
    EXPECT_GE(tubes.size(), 3u);
    std::set<int> rows;
    for (const auto& [tube, box] : tubes) rows.insert(box.y);
    EXPECT_EQ(rows.size(), tubes.size() <= shape.mostTubesInOneRow ? 1u : 2u) << tubes.size() << " tubes";
    for (const auto& [tube, box] : tubes) {
      EXPECT_GE(box.w, kLeastTubeWidth) << tube;
      EXPECT_GE(box.x, 0) << tube;
      EXPECT_LE(box.x + box.w, w) << tube;
      EXPECT_FALSE(box.Overlaps(*banner)) << tube << " under the banner";
      for (const auto& [other, clear] : keepClear) EXPECT_FALSE(box.Overlaps(clear)) << tube << " covers " << other;
    }
  }
}

// A phone (9:16), a tablet (3:4), a tall phone (9:19.5) and a landscape window (3:2).
INSTANTIATE_TEST_SUITE_P(WindowShapes, SampleGameLayout,
                         ::testing::Values(WindowShape{"720x1280", 6}, WindowShape{"960x1280", 9}, WindowShape{"720x1560", 5},
                                           WindowShape{"900x600", 9}),
                         [](const auto& info) { return std::string(info.param.window).replace(std::string(info.param.window).find('x'), 1, "by"); });

}  // namespace
