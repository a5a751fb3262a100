// The player as a whole process, the way it runs on a device:
//
//   player_bench queued [--runs N]   480 headless frames with 10 and with 20,000 missing bundles
//                                    queued, their server accepting and never answering: the
//                                    frame rate should not depend on the queue's length
//   player_bench cpu [--runs N]      CPU of each of the player's threads, on a window (under a
//                                    private Xvfb) and headless: the loading screen held still,
//                                    the loading screen with its spinner and the sample game's
//                                    first screen; one 15 s run each, the start-up (launch to 4 s)
//                                    in milliseconds and the steady state (4 s to 14 s) in per
//                                    cent of a core apart
//   player_bench frames [--runs N]   the frame thread's longest stretches of work in a warm start
//                                    of the sample game, before the script stage and from its
//                                    launch frame on, against the 1/60 s frame time
//
// --player PATH runs another build's gamehost (the before of a before/after comparison).
// Each figure is the median of the runs. Other work on the machine shows up in these figures, so
// compare ratios of runs made side by side.
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/holding_content_server.h"
#include "common/log_stamps.h"
#include "app/serve.h"
#include "common/median.h"
#include "support/local_time_servers.h"
#include "support/process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kBinary = GAMEHOST_BINARY;
const std::string kSource = GAMEHOST_SOURCE_DIR;
const std::string kSampleContent = GAMEHOST_SAMPLE_CONTENT_DIR;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct Usage {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int exitCode = -1;
};

// The gamehost that runs as the player (--player); packing and serving always use this build's.
std::string playerBinary = kBinary;

void SleepUntil(Clock::time_point started, double seconds) {
  std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

// The nanoseconds a thread has run, from /proc/<pid>/task/<tid>/schedstat (the 10 ms scheduler
// ticks of /proc/<pid>/stat are too coarse for the few milliseconds a still screen takes); -1 when
// the thread is gone.
double RanNanoseconds(pid_t pid, const std::string& tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + tid + "/schedstat");
  double ran = -1;
  in >> ran;
  return in ? ran : -1;
}

// The CPU seconds of each live thread of a process, by a name that stays the same from run to run
// and build to build: the frame thread (the process's first), the runtime's and the host's named
// threads by their names, and the unnamed ones by the order they were started in.
std::map<std::string, double> ThreadSeconds(pid_t pid) {
  std::error_code ec;
  std::vector<long> tids;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) tids.push_back(std::atol(task.path().filename().c_str()));
  std::sort(tids.begin(), tids.end());
  std::map<std::string, double> seconds;
  int unnamed = 0;
  for (long tid : tids) {
    std::string name = Read("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    const double ran = RanNanoseconds(pid, std::to_string(tid));
    if (ran < 0) continue;
    std::string label = tid == pid ? "frame thread" : name == "gamehost" ? "unnamed thread " + std::to_string(++unnamed) : name;
    for (int k = 2; seconds.count(label); ++k) label = name + " " + std::to_string(k);
    seconds[label] = ran / 1e9;
  }
  return seconds;
}

double Total(const std::map<std::string, double>& threads) {
  double sum = 0;
  for (const auto& [name, seconds] : threads) sum += seconds;
  return sum;
}

// Runs the player to its end and measures it alone (its own user and system time). `watch`, when
// given, runs beside it from its launch (the launch moment and its pid) until it returns.
Usage RunPlayer(const std::vector<std::string>& args, const std::string& logFile, const std::string& display = "",
                const std::function<void(pid_t, Clock::time_point)>& watch = {}) {
  auto started = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    if (display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Usage u;
  if (watch) watch(pid, started);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  u.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  u.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  u.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return u;
}

// A content source of `bundles` bundles of one small asset each, packed into `site` and a copy of
// the sample package that names `server`.
void MakeContent(const std::string& work, int bundles, const std::string& server) {
  std::string content = work + "/content";
  std::ostringstream json;
  json << "{\"version\":\"1.0." << bundles << "\",\"appVersion\":\"1.0.0\",\"bundles\":[";
  for (int k = 0; k < bundles; ++k) {
    std::string asset = "q/a" + std::to_string(k) + ".txt";
    Write(content + "/Resources/" + asset, "asset " + std::to_string(k));
    json << (k ? "," : "") << "{\"name\":\"q/b" << k << ".ab\",\"assets\":[\"" << asset << "\"],\"level\":1}";
  }
  json << "],\"package\":{\"servers\":[\"" << server << "\"],\"bundles\":[]}}";
  Write(content + "/content.json", json.str());
  fs::remove_all(work + "/package");
  fs::copy(kSource + "/samples/package", work + "/package", fs::copy_options::recursive);
  test::WaitExit(test::Spawn({kBinary, "pack", content, "--out", work + "/site", "--package", work + "/package", "--server", server},
                             work + "/pack.log"));
}

// The stretch of a queued run measured apart: the start-up (manifest, catalogue, queuing every
// bundle) is over by then, so what is left is the cost of each frame's pass over the queue.
constexpr double kSteadyFrom = 3, kSteadyTo = 7.5;

int Queued(int runs) {
  std::string work = (fs::temp_directory_path() / ("gh-player-bench-" + std::to_string(getpid()))).string();
  std::printf("480 headless frames at 60 fps with every bundle queued and none answered (median of %d interleaved runs)\n", runs);
  const int sizes[] = {10, 20000};
  std::vector<std::unique_ptr<bench::HoldingContentServer>> servers;
  for (int bundles : sizes) {
    std::string dir = work + "/" + std::to_string(bundles);
    servers.push_back(std::make_unique<bench::HoldingContentServer>(dir + "/site"));
    MakeContent(dir, bundles, servers.back()->url());
  }
  std::vector<double> walls[2], cpus[2], steady[2];
  for (int r = 0; r < runs; ++r) {
    for (size_t s = 0; s < 2; ++s) {
      const int bundles = sizes[s];
      std::string dir = work + "/" + std::to_string(bundles);
      fs::remove_all(dir + "/data");
      double steadyShare = 0;
      Usage u = RunPlayer({playerBinary, "run", "--package", dir + "/package", "--data", dir + "/data", "--platform", "android", "--headless", "--frames", "480",
                           "--time-servers", test::ClosedTimeServersOption()},
                          dir + "/player.log", "", [&](pid_t pid, Clock::time_point started) {
                            SleepUntil(started, kSteadyFrom);
                            const double cpu0 = Total(ThreadSeconds(pid));
                            const auto t0 = Clock::now();
                            SleepUntil(started, kSteadyTo);
                            steadyShare = (Total(ThreadSeconds(pid)) - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
                          });
      servers[s]->ReleaseHeld();
      std::string log = Read(dir + "/data/gamehost.log");
      // The manifest copy shows the start-up got to the bundle stage, which queues every bundle.
      bool reachedBundles = fs::exists(dir + "/data/res/manifest_1.0." + std::to_string(bundles) + ".dat");
      if (u.exitCode != 0 || log.find("Frame limit reached") == std::string::npos || !reachedBundles) {
        std::printf("  %d bundles: the player failed (exit %d), see %s\n", bundles, u.exitCode, (dir + "/player.log").c_str());
        return 1;
      }
      walls[s].push_back(u.wallSeconds);
      cpus[s].push_back(u.cpuSeconds);
      steady[s].push_back(steadyShare * 1e3 / 60);
    }
  }
  double wall[2], cpu[2], still[2];
  for (size_t s = 0; s < 2; ++s) {
    wall[s] = bench::Median(walls[s]);
    cpu[s] = bench::Median(cpus[s]);
    still[s] = bench::Median(steady[s]);
    std::printf("  %6d bundles queued: %6.2f s for 480 frames (%.1f frames/s), CPU %.2f ms a frame (start-up included), %.2f ms from %.0f to %.1f s\n",
                sizes[s], wall[s], 480 / wall[s], 1e3 * cpu[s] / 480, still[s], kSteadyFrom, kSteadyTo);
  }
  std::printf("  20,000 / 10: %.2fx the time, %.2fx the CPU (start-up included), %.2fx from %.0f to %.1f s\n", wall[1] / wall[0], cpu[1] / cpu[0],
              still[1] / still[0], kSteadyFrom, kSteadyTo);
  servers.clear();
  fs::remove_all(work);
  return 0;
}

// A private X server; its display name, or "" when none starts.
pid_t StartXvfb(std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  char buffer[32] = {};
  ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  if (n <= 0) return -1;
  display = ":" + std::string(buffer, static_cast<size_t>(n));
  while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
  return pid;
}

// The sample game packed into `work`/site, served by `gamehost serve` and packed again into the
// package `work`/game naming that server; one cold start fills `work`/data. The server's pid
// (its URL in `url`, empty when it did not start).
pid_t ServeSampleGame(const std::string& work, std::string& url) {
  test::WaitExit(test::Spawn({kBinary, "pack", kSampleContent, "--out", work + "/site"}, work + "/pack.log"));
  pid_t server = test::Spawn({kBinary, "serve", work + "/site", "--port", "0"}, work + "/serve.log");
  url.clear();
  for (int i = 0; i < 300 && url.empty(); ++i) {
    url = test::FindLocalUrl(Read(work + "/serve.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (url.empty()) return server;
  fs::remove_all(work + "/game");
  fs::copy(kSource + "/samples/package", work + "/game", fs::copy_options::recursive);
  test::WaitExit(test::Spawn({kBinary, "pack", kSampleContent, "--out", work + "/site", "--package", work + "/game", "--server", url}, work + "/pack.log"));
  fs::remove_all(work + "/data");
  RunPlayer({playerBinary, "run", "--package", work + "/game", "--data", work + "/data", "--platform", "android", "--headless", "--frames", "300",
             "--time-servers", test::ClosedTimeServersOption()},
            work + "/player.log");
  return server;
}

void StopServer(pid_t server) {
  if (server <= 0) return;
  kill(server, SIGTERM);
  test::WaitExit(server);
}

// The start-up and the steady state of a CPU run, in seconds after the launch.
constexpr double kSettledFrom = 4, kSettledTo = 14;

// Per thread, the median over the runs of its CPU in the start-up (milliseconds) and its share of
// a core in the steady state; a thread a run does not have counts as 0 there.
void PrintThreadFigures(const char* what, const std::vector<std::map<std::string, double>>& atSettled,
                        const std::vector<std::map<std::string, double>>& atEnd, const std::vector<double>& processSeconds) {
  std::map<std::string, int> order;
  for (const auto& run : atEnd)
    for (const auto& [name, seconds] : run) order.emplace(name, 0);
  for (const auto& run : atSettled)
    for (const auto& [name, seconds] : run) order.emplace(name, 0);
  auto valueOf = [](const std::map<std::string, double>& run, const std::string& name) {
    auto it = run.find(name);
    return it == run.end() ? 0.0 : it->second;
  };
  std::printf("  %s (%zu runs; the process's whole 15 s run: %.0f ms of CPU)\n", what, atEnd.size(), 1e3 * bench::Median(processSeconds));
  std::printf("    %-22s %14s %22s\n", "thread", "start-up (ms)", "steady (% of a core)");
  std::vector<double> startupTotal, steadyTotal;
  for (size_t r = 0; r < atEnd.size(); ++r) {
    startupTotal.push_back(1e3 * Total(atSettled[r]));
    steadyTotal.push_back(100 * (Total(atEnd[r]) - Total(atSettled[r])) / (kSettledTo - kSettledFrom));
  }
  for (const auto& [name, unused] : order) {
    std::vector<double> startup, steady;
    for (size_t r = 0; r < atEnd.size(); ++r) {
      startup.push_back(1e3 * valueOf(atSettled[r], name));
      steady.push_back(100 * (valueOf(atEnd[r], name) - valueOf(atSettled[r], name)) / (kSettledTo - kSettledFrom));
    }
    std::printf("    %-22s %14.1f %22.3f\n", name.c_str(), bench::Median(startup), bench::Median(steady));
  }
  std::printf("    %-22s %14.1f %22.3f\n", "all live threads", bench::Median(startupTotal), bench::Median(steadyTotal));
}

int Cpu(int runs) {
  std::string work = (fs::temp_directory_path() / ("gh-player-cpu-" + std::to_string(getpid()))).string();
  // The loading screen with its spinner held still and no server to go to: after the bar's first
  // animation nothing on screen changes.
  fs::create_directories(work);
  fs::copy(kSource + "/samples/package", work + "/package", fs::copy_options::recursive);
  Write(work + "/package/http.dat", "# no server\n");
  std::string scene = Read(work + "/package/scenes/LoadingScene.json");
  std::string spinning = "\"degreesPerSecond\": -270";
  if (auto at = scene.find(spinning); at != std::string::npos) scene.replace(at, spinning.size(), "\"degreesPerSecond\": 0");
  Write(work + "/package/scenes/LoadingScene.json", scene);
  std::printf("CPU of each thread of the player at 60 fps: the start-up (launch to %.0f s) and the steady state (%.0f s to %.0f s),\n"
              "medians of %d runs of 15 s; threads that ended before a reading are not in it\n",
              kSettledFrom, kSettledFrom, kSettledTo, runs);
  auto measure = [&](const char* what, const std::string& packageFolder, const std::string& display, bool keepData = false) {
    std::vector<std::map<std::string, double>> atSettled, atEnd;
    std::vector<double> processSeconds;
    for (int r = 0; r < runs; ++r) {
      if (!keepData) fs::remove_all(work + "/data");
      std::vector<std::string> args = {playerBinary, "run", "--package", packageFolder, "--data", work + "/data", "--platform", "android",
                                       "--frames", "900", "--time-servers", test::ClosedTimeServersOption()};
      if (display.empty()) args.push_back("--headless");
      std::map<std::string, double> settled, end;
      Usage u = RunPlayer(args, work + "/player.log", display, [&](pid_t pid, Clock::time_point started) {
        SleepUntil(started, kSettledFrom);
        settled = ThreadSeconds(pid);
        SleepUntil(started, kSettledTo);
        end = ThreadSeconds(pid);
      });
      if (u.exitCode != 0) {
        std::printf("  %s: the player failed (exit %d), see %s\n", what, u.exitCode, (work + "/player.log").c_str());
        return;
      }
      atSettled.push_back(std::move(settled));
      atEnd.push_back(std::move(end));
      processSeconds.push_back(u.cpuSeconds);
    }
    PrintThreadFigures(what, atSettled, atEnd, processSeconds);
  };
  auto withXvfb = [&](const std::function<void(const std::string&)>& body) {
    std::string display;
    pid_t xvfb = StartXvfb(display);
    if (xvfb <= 0) {
      std::printf("  no Xvfb: window figures left out\n");
      return;
    }
    body(display);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  };
  withXvfb([&](const std::string& display) {
    measure("window, still loading screen (Xvfb)", work + "/package", display);
    measure("window, loading screen with its spinner (Xvfb)", kSource + "/samples/package", display);
  });
  measure("headless, still loading screen", work + "/package", "");

  // The sample game's first screen: its bundles come from a local content server once, then every
  // run starts warm, so from 4 s on the game screen stands still.
  std::string url;
  pid_t server = ServeSampleGame(work, url);
  if (!url.empty()) {
    withXvfb([&](const std::string& display) { measure("window, the game's first screen (Xvfb)", work + "/game", display, true); });
    measure("headless, the game's first screen", work + "/game", "", true);
  } else {
    std::printf("  no content server: game screen figures left out\n");
  }
  StopServer(server);
  fs::remove_all(work);
  return 0;
}

// A stretch in which the frame thread ran without a break, in milliseconds after the launch.
struct Stretch {
  double from = 0, length = 0;
};

// The scheduler state of a thread ('R' running or ready, 'S' asleep, 'D' in the kernel, ...);
// 0 when the thread is gone.
char ThreadState(pid_t pid, const std::string& tid) {
  const std::string stat = Read("/proc/" + std::to_string(pid) + "/task/" + tid + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// The frame thread's stretches of work, from its state read every `period` (its run time in
// schedstat moves only at the scheduler's ticks and switches, too coarse for this). A frame ends in
// the frame loop's sleep until the next frame is due; a wait inside a frame (a lock, a thread it
// starts) is far shorter, so a stretch ends only where the thread has been asleep for `gap`. An
// overrun frame is followed at once by the next only when its sleep is shorter than that (it
// sleeps to the next frame on the grid). Reads until the process ends or `seconds` have passed.
std::vector<Stretch> FrameThreadStretches(pid_t pid, Clock::time_point started, double seconds) {
  constexpr auto period = std::chrono::microseconds(200);
  constexpr double gapMs = 1;
  const std::string tid = std::to_string(pid);
  std::vector<Stretch> stretches;
  Stretch open;
  bool inStretch = false;
  double lastBusyMs = 0;
  while (Clock::now() - started < std::chrono::duration<double>(seconds)) {
    std::this_thread::sleep_for(period);
    const char state = ThreadState(pid, tid);
    const double atMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (state == 0 || state == 'Z' || state == 'X') break;
    if (state == 'R' || state == 'D') {
      if (!inStretch) open = {atMs, 0};
      inStretch = true;
      lastBusyMs = atMs;
      open.length = atMs - open.from;
    } else if (inStretch && atMs - lastBusyMs >= gapMs) {
      stretches.push_back(open);
      inStretch = false;
    }
  }
  if (inStretch) stretches.push_back(open);
  return stretches;
}

int Frames(int runs) {
  std::string work = (fs::temp_directory_path() / ("gh-player-frames-" + std::to_string(getpid()))).string();
  fs::create_directories(work);
  std::string url;
  pid_t server = ServeSampleGame(work, url);
  if (url.empty()) {
    std::printf("no content server\n");
    StopServer(server);
    return 1;
  }
  std::printf("The frame thread's longest stretch of work in a warm start of the sample game (headless, 60 fps, frame time 16.7 ms),\n"
              "its state read every 0.2 ms; medians of %d runs. The launch frame is the stretch that holds the log's script stage line.\n",
              runs);
  std::vector<double> before, beforeAt, second, secondAt, launch, after;
  for (int r = 0; r < runs; ++r) {
    fs::remove(work + "/data/gamehost.log");
    const double launchedOfDay = bench::NowOfDay();
    std::vector<Stretch> stretches;
    Usage u = RunPlayer({playerBinary, "run", "--package", work + "/game", "--data", work + "/data", "--platform", "android", "--headless", "--frames",
                         "240", "--time-servers", test::ClosedTimeServersOption()},
                        work + "/player.log", "", [&](pid_t pid, Clock::time_point started) { stretches = FrameThreadStretches(pid, started, 5); });
    const std::string log = Read(work + "/data/gamehost.log");
    const double stage = bench::StampOf(log, "Start-up reached the script runtime stage") - launchedOfDay;
    const double firstLine = bench::StampOf(log, "gamehost ") - launchedOfDay;
    if (u.exitCode != 0 || stage < 0) {
      std::printf("  the player failed (exit %d) or never reached the script stage, see %s\n", u.exitCode, (work + "/player.log").c_str());
      StopServer(server);
      return 1;
    }
    // The log's stamps have whole milliseconds, the two clocks are compared to a few and the line
    // comes somewhere in its frame: the launch frame is the longest stretch near the line.
    constexpr double kSlack = 20;
    const Stretch* launchFrame = nullptr;
    for (const Stretch& s : stretches)
      if (s.from <= stage + kSlack && s.from + s.length >= stage - kSlack && (!launchFrame || s.length > launchFrame->length)) launchFrame = &s;
    std::vector<Stretch> early;
    double later = 0;
    for (const Stretch& s : stretches) {
      if (&s == launchFrame || s.from + s.length < firstLine) continue;  // process start, before the first frame
      if (s.from < stage)
        early.push_back(s);
      else
        later = std::max(later, s.length);
    }
    std::sort(early.begin(), early.end(), [](const Stretch& a, const Stretch& b) { return a.length > b.length; });
    before.push_back(early.empty() ? 0 : early[0].length);
    beforeAt.push_back(early.empty() ? 0 : early[0].from - firstLine);
    second.push_back(early.size() > 1 ? early[1].length : 0);
    secondAt.push_back(early.size() > 1 ? early[1].from - firstLine : 0);
    launch.push_back(launchFrame ? launchFrame->length : 0);
    after.push_back(later);
  }
  std::printf("  before the script stage: longest %6.1f ms (%.2f frame times, %.0f ms after the first log line), second longest %6.1f ms (at %.0f ms)\n",
              bench::Median(before), bench::Median(before) * 60 / 1e3, bench::Median(beforeAt), bench::Median(second), bench::Median(secondAt));
  std::printf("  the launch frame:                %6.1f ms (%.2f frame times)\n", bench::Median(launch), bench::Median(launch) * 60 / 1e3);
  std::printf("  after it (first 5 s):   longest %6.1f ms (%.2f frame times)\n", bench::Median(after), bench::Median(after) * 60 / 1e3);
  StopServer(server);
  fs::remove_all(work);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  int runs = 5;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::string(argv[i]) == "--player") playerBinary = argv[i + 1];
  }
  signal(SIGPIPE, SIG_IGN);
  // Each figure as soon as it is there: a pipe or a file would otherwise hold every line until
  // the end, minutes later.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (mode == "queued") return Queued(runs);
  if (mode == "cpu") return Cpu(runs);
  if (mode == "frames") return Frames(runs);
  std::fprintf(stderr, "usage: player_bench queued|cpu|frames [--runs N] [--player PATH]\n");
  return 2;
}
