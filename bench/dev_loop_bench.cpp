// The development loop: `gamehost dev` on a `gamehost new` game, timed from a saved change to the
// changed game's first frame (the player's line "The game's first frame", written on the first
// frame without the loading screen over the game).
//
// Saves cycle through five kinds: a text and a colour of the screen prefab, a field of its button
// (the size), the button's picture and the script. Each is timed from just before the write to the
// line, read from dev's output as it comes; the phases on the way are shown beside: the save to
// the end of the build ("restarting the game"), the build to the new player's first log line
// (process start) and from there to the first frame (start-up, script runtime, loading screen).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/median.h"
#include "support/process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".saving";
  std::ofstream(temporary, std::ios::binary) << bytes;
  fs::rename(temporary, path);  // as an editor saves: the whole file at once
}

int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The text with `a` turned into `b`, or back when it holds `b`: every save is a change.
std::string Toggled(std::string text, const std::string& a, const std::string& b) {
  if (size_t at = text.find(a); at != std::string::npos) return text.replace(at, a.size(), b);
  if (size_t at = text.find(b); at != std::string::npos) return text.replace(at, b.size(), a);
  std::fprintf(stderr, "dev_loop_bench: neither \"%s\" nor \"%s\" found\n", a.c_str(), b.c_str());
  std::exit(1);
}

constexpr const char* kFirstFrame = "The game's first frame";
constexpr const char* kRestart = "restarting the game";
constexpr const char* kPlayerStart = ", package ";  // the player's first log line

// The time each marker's next occurrence showed in the output, from `start`; false on a timeout.
struct Arrivals {
  double built = -1, playerStarted = -1, firstFrame = -1;
};

bool WaitForRestart(const std::string& output, Clock::time_point start, Arrivals& at) {
  const std::string before = Read(output);
  const int restarts = Count(before, kRestart), starts = Count(before, kPlayerStart), frames = Count(before, kFirstFrame);
  while (Clock::now() - start < std::chrono::seconds(30)) {
    const std::string now = Read(output);
    const double elapsed = Ms(Clock::now() - start);
    if (at.built < 0 && Count(now, kRestart) > restarts) at.built = elapsed;
    if (at.playerStarted < 0 && Count(now, kPlayerStart) > starts) at.playerStarted = elapsed;
    if (Count(now, kFirstFrame) > frames) {
      at.firstFrame = elapsed;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace

// Arguments: the number of saves (at least 10; 15 by default), then optionally the binary.
int main(int argc, char** argv) {
  const int saves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 15;
  // A second argument names another gamehost binary (one of an earlier build, say) to time.
  const std::string bin = argc > 2 ? argv[2] : GAMEHOST_BINARY, src = GAMEHOST_SOURCE_DIR;
  char pattern[] = "/tmp/gh-devloop-XXXXXX";
  const std::string work = mkdtemp(pattern);
  const std::string game = work + "/game", output = work + "/dev.txt";
  if (test::WaitExit(test::Spawn({bin, "new", game}, work + "/new.txt")) != 0) {
    std::fprintf(stderr, "dev_loop_bench: gamehost new failed: %s\n", Read(work + "/new.txt").c_str());
    return 1;
  }
  const std::string prefab = game + "/Resources/screens/Screen.prefab", script = game + "/scripts/MainManager.cs",
                    picture = game + "/Resources/art/button.png";
  const std::string pictures[2] = {Read(src + "/samples/package/Resources/loading/circle.png"), Read(picture)};

  pid_t dev = test::Spawn({bin, "dev", game, "--headless"}, output);
  Arrivals first;
  if (!WaitForRestart(output, Clock::now(), first)) {
    std::fprintf(stderr, "dev_loop_bench: the game did not start:\n%s\n", Read(output).c_str());
    kill(dev, SIGINT);
    return 1;
  }

  const char* kinds[] = {"text", "colour", "prefab field", "picture", "script"};
  const std::function<void(int)> save[] = {
      [&](int) { Write(prefab, Toggled(Read(prefab), "\"Press me\"", "\"Press me!\"")); },
      [&](int) { Write(prefab, Toggled(Read(prefab), "[0.3, 0.42, 0.85, 1]", "[0.3, 0.42, 0.9, 1]")); },
      [&](int) { Write(prefab, Toggled(Read(prefab), "[360, 140]", "[380, 140]")); },
      [&](int i) { Write(picture, pictures[i % 2]); },
      [&](int) { Write(script, Toggled(Read(script), ": running\"", ": running again\"")); },
  };
  std::vector<double> total, build, start, toFrame;
  for (int i = 0; i < saves; ++i) {
    const int kind = i % 5;
    Arrivals at;
    const Clock::time_point saved = Clock::now();
    save[kind](i / 5);
    if (!WaitForRestart(output, saved, at)) {
      std::fprintf(stderr, "dev_loop_bench: save %d (%s) showed no new game:\n%s\n", i + 1, kinds[kind], Read(output).c_str());
      kill(dev, SIGINT);
      return 1;
    }
    std::printf("save %2d (%-12s) %5.0f ms: built %4.0f, player started %4.0f\n", i + 1, kinds[kind], at.firstFrame, at.built, at.playerStarted);
    total.push_back(at.firstFrame);
    build.push_back(at.built);
    start.push_back(at.playerStarted - at.built);
    toFrame.push_back(at.firstFrame - at.playerStarted);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the new game runs a moment before the next save
  }
  kill(dev, SIGINT);
  test::WaitExit(dev);
  std::printf("save to the changed game's first frame: median %.0f ms (min %.0f, max %.0f) over %d saves\n", bench::Median(total),
              *std::min_element(total.begin(), total.end()), *std::max_element(total.begin(), total.end()), saves);
  std::printf("  save to the end of the build %.0f ms, to the player's first log line %.0f ms, from there to the first frame %.0f ms (medians)\n",
              bench::Median(build), bench::Median(start), bench::Median(toFrame));
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
