// Warm start: launch to the end of the bundle stage with every bundle already on the device, beside
// the floor the loading screen imposes: the stage ends at the first look at the bar (every 0.1 s
// from the tween's start) that finds its tween (0.15 to 1 over Loading::DUR_MIN, in-out sine) at
// 0.99 or more.
//
// Runs the real player as a process against `gamehost serve` on 127.0.0.1: one cold start fills the
// data folder, then each warm start is timed from the player's first log line to "Start-up reached
// the script runtime stage" (both stamped by the player's own log, so process start-up is left out).
// The phases around it are shown beside: launch to the first log line (the clock read before the
// launch against the log's stamp), the first log line to the first frame, the end of the stage to
// the game's first screen, and on to the first frame without the loading screen over it, which the
// game removes 0.1 s after it asks (Loading.ClearLoading): the screen the player sees. The whole of
// launch to that screen is set against the floor plus those 0.1 s.
//
//   warm_start_bench [--player BINARY]...
//
// With players named, the warm starts take turns between them (interleaved, so load on the machine
// falls on each alike) and each gets its own figures; without, the player built beside this bench.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <cmath>
#include <ctime>
#include <vector>

#include "common/log_stamps.h"
#include "common/median.h"
#include "loading/loading.h"
#include "support/local_time_servers.h"
#include "support/process.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// One start's phases, in milliseconds.
struct Phases {
  double launchToLog = 0;    // process launch to the player's first log line
  double logToFrame = 0;     // first log line to the first frame (the boot's start)
  double logToStage = 0;     // first log line to the end of the bundle stage
  double stageToScreen = 0;  // end of the bundle stage to the game's first screen (its level started)
  double screenToSeen = 0;   // the game's first screen to its first frame without the loading screen
  double whole() const { return launchToLog + logToStage + stageToScreen + screenToSeen; }
};

struct Runs {
  std::string player;
  std::vector<Phases> phases;
  std::vector<double> Of(double Phases::*field) const {
    std::vector<double> v;
    for (const Phases& p : phases) v.push_back(p.*field);
    return v;
  }
  std::vector<double> Whole() const {
    std::vector<double> v;
    for (const Phases& p : phases) v.push_back(p.whole());
    return v;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = GAMEHOST_BINARY, src = GAMEHOST_SOURCE_DIR;
  std::vector<Runs> players;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--player") players.push_back({argv[i + 1], {}});
  if (players.empty()) players.push_back({bin, {}});
  char pattern[] = "/tmp/gh-warm-XXXXXX";
  std::string work = mkdtemp(pattern);
  test::WaitExit(test::Spawn({bin, "pack", std::string(GAMEHOST_SAMPLE_CONTENT_DIR), "--out", work + "/site"}, work + "/pack.log"));
  pid_t server = test::Spawn({bin, "serve", work + "/site", "--port", "0"}, work + "/serve.log");
  std::string url;
  for (int i = 0; i < 300 && url.empty(); ++i) {
    url = test::FindLocalUrl(Read(work + "/serve.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::filesystem::copy(src + "/samples/package", work + "/package", std::filesystem::copy_options::recursive);
  test::WaitExit(test::Spawn({bin, "pack", std::string(GAMEHOST_SAMPLE_CONTENT_DIR), "--out", work + "/site", "--package", work + "/package", "--server", url}, work + "/pack.log"));

  auto start = [&](const std::string& player, const std::string& logName) {
    std::filesystem::remove(work + "/data/gamehost.log");
    const double launched = bench::NowOfDay();
    test::WaitExit(test::Spawn({player, "run", "--package", work + "/package", "--data", work + "/data", "--platform", "android", "--headless", "--frames", "150",
                                "--time-servers", test::ClosedTimeServersOption()},
               work + "/" + logName));
    std::string log = Read(work + "/data/gamehost.log");
    const double first = bench::StampOf(log, "gamehost "), stage = bench::StampOf(log, "Start-up reached the script runtime stage");
    const double screen = bench::StampOf(log, "level 1 started");
    return Phases{first - launched, bench::StampOf(log, "------start------") - first, stage - first, screen - stage,
                  bench::StampOf(log, "The game's first frame: the loading screen is gone") - screen};
  };
  std::printf("cold start (downloads every bundle): %.0f ms\n", start(players.front().player, "cold.log").logToStage);
  for (int i = 0; i < 7; ++i)
    for (Runs& runs : players) runs.phases.push_back(start(runs.player, "warm.log"));
  // When the loading screen's tween passes 0.99: 0.15 + 0.85 (1 - cos(pi t / T)) / 2 = 0.99.
  const double pi = std::acos(-1.0);
  const double tweenAt99 = 1000.0 * Loading::DUR_MIN * std::acos(1 - 2 * (0.99 - 0.15) / 0.85) / pi;
  // The loading code looks at the bar every 0.1 s of frame time from the moment the tween starts,
  // so the stage ends at the first look at or after that moment: the floor. Frames that catch up
  // after a slow one make a run end up to a frame either side of it in wall time.
  const double floor = 100.0 * std::ceil(tweenAt99 / 100.0);
  // The loading screen goes 0.1 s after the game asks, at the latest in its first frame.
  const double seenFloor = floor + 100.0;
  std::printf("floor: the bar's tween passes 0.99 at %.0f ms and the 0.1 s look after it ends the stage at %.0f ms;"
              " the loading screen goes 0.1 s after the game asks: %.0f ms\n",
              tweenAt99, floor, seenFloor);
  for (const Runs& runs : players) {
    std::vector<double> warm = runs.Of(&Phases::logToStage);
    std::sort(warm.begin(), warm.end());
    const double stage = bench::Median(warm), launch = bench::Median(runs.Of(&Phases::launchToLog)), frame = bench::Median(runs.Of(&Phases::logToFrame));
    const double screen = bench::Median(runs.Of(&Phases::stageToScreen)), seen = bench::Median(runs.Of(&Phases::screenToSeen));
    std::vector<double> wholes = runs.Whole();
    std::sort(wholes.begin(), wholes.end());
    const double total = bench::Median(wholes);
    std::printf("%s, %zu warm starts:\n", runs.player.c_str(), runs.phases.size());
    std::printf("  first log line to the end of the bundle stage: median %.0f ms (min %.0f, max %.0f), %.0f ms over the floor (%.3fx)\n", stage,
                warm.front(), warm.back(), stage - floor, stage / floor);
    std::printf("  phases (medians): launch to the first log line %.0f ms, to the first frame %.0f ms; end of the stage to the game's"
                " first screen %.0f ms, to its first frame without the loading screen %.0f ms\n",
                launch, frame, screen, seen);
    std::printf("  launch to the screen the player sees: median %.0f ms (min %.0f, max %.0f), %.0f ms over its floor of %.0f ms (%.3fx;"
                " %.3fx the stage's floor)\n",
                total, wholes.front(), wholes.back(), total - seenFloor, seenFloor, total / seenFloor, total / floor);
  }
  kill(server, SIGTERM);
  test::WaitExit(server);
  std::filesystem::remove_all(work);
  return 0;
}
