// The player as a whole process, the way it runs on a device:
//
//   player_bench queued [--runs N]   480 headless frames with 10 and with 20,000 missing bundles
//                                    queued, their server accepting and never answering: the
//                                    frame rate should not depend on the queue's length
//   player_bench cpu [--runs N]      CPU share of a window on a still screen (under a private
//                                    Xvfb) and of a headless run, 10 seconds each: the loading
//                                    screen held still, and the sample game's first screen
//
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
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/serve.h"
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Usage {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  // CPU share between two moments of the run (when asked for), read from /proc.
  double windowShare = 0;
  int exitCode = -1;
};

// CPU time of a running process, in seconds: the sum over its threads of the time each ran, from
// /proc/<pid>/task/<tid>/schedstat, counted in nanoseconds (the 10 ms scheduler ticks of
// /proc/<pid>/stat are too coarse for the few tens of milliseconds a still screen takes).
double CpuSecondsOf(pid_t pid) {
  std::error_code ec;
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream fields(Read(task.path().string() + "/schedstat"));
    double ranNanoseconds = 0;
    if (fields >> ranNanoseconds) seconds += ranNanoseconds / 1e9;
  }
  return ec ? -1 : seconds;
}

// Runs the player to its end and measures it alone (its own user and system time); with a window
// [from, to) in seconds after the start, also its CPU share over that stretch only.
Usage RunPlayer(const std::vector<std::string>& args, const std::string& logFile, const std::string& display = "", double from = 0,
                double to = 0) {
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
  if (to > from) {
    auto at = [&](double seconds) { std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))); };
    at(from);
    double cpu0 = CpuSecondsOf(pid);
    auto t0 = Clock::now();
    at(to);
    double cpu1 = CpuSecondsOf(pid);
    u.windowShare = (cpu1 - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  u.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  u.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  u.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return u;
}

// A content server for the queued case: the version answer and the manifest come at once, a
// bundle never does (the connection stays open until the run ends: ReleaseHeld answers every held
// request, so their worker threads are free again for the next run's version request).
class HoldingServer {
 public:
  explicit HoldingServer(std::string root) : root_(std::move(root)) {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      if (request.path.ends_with(".ab")) {
        std::unique_lock lock(mutex_);
        const int round = round_;
        wake_.wait(lock, [this, round] { return stopping_ || round_ != round; });
        response.status = 503;
        return;
      }
      std::string version = serve::VersionFileForPath(request.path);
      std::string file = root_ + (version.empty() ? request.path : "/" + version);
      if (request.path.find("..") != std::string::npos || !fs::is_regular_file(file)) {
        response.status = 404;
        return;
      }
      response.set_content(Read(file), "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~HoldingServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void ReleaseHeld() {
    {
      std::lock_guard lock(mutex_);
      ++round_;
    }
    wake_.notify_all();
  }

 private:
  std::string root_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int round_ = 0;
};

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
  std::vector<std::unique_ptr<HoldingServer>> servers;
  for (int bundles : sizes) {
    std::string dir = work + "/" + std::to_string(bundles);
    servers.push_back(std::make_unique<HoldingServer>(dir + "/site"));
    MakeContent(dir, bundles, servers.back()->url());
  }
  std::vector<double> walls[2], cpus[2], steady[2];
  for (int r = 0; r < runs; ++r) {
    for (size_t s = 0; s < 2; ++s) {
      const int bundles = sizes[s];
      std::string dir = work + "/" + std::to_string(bundles);
      fs::remove_all(dir + "/data");
      Usage u = RunPlayer({kBinary, "run", "--package", dir + "/package", "--data", dir + "/data", "--platform", "android", "--headless", "--frames", "480",
                           "--time-servers", test::ClosedTimeServersOption()},
                          dir + "/player.log", "", kSteadyFrom, kSteadyTo);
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
      steady[s].push_back(u.windowShare * 1e3 / 60);
    }
  }
  double wall[2], cpu[2], still[2];
  for (size_t s = 0; s < 2; ++s) {
    wall[s] = Median(walls[s]);
    cpu[s] = Median(cpus[s]);
    still[s] = Median(steady[s]);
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
  std::string display;
  pid_t xvfb = StartXvfb(display);
  std::printf("CPU share of the whole player process at 60 fps (median of %d runs): over a whole 10 s run, and from 4 s to 14 s\n"
              "of a 15 s run (after the bar's first animation, so a still screen is really still)\n", runs);
  auto measure = [&](const char* what, const std::string& packageFolder, bool window, bool keepData = false) {
    std::vector<double> whole, settled;
    for (int r = 0; r < runs; ++r) {
      for (bool late : {false, true}) {
        if (!keepData) fs::remove_all(work + "/data");
        std::vector<std::string> args = {kBinary, "run", "--package", packageFolder, "--data", work + "/data", "--platform", "android",
                                         "--frames", late ? "900" : "600", "--time-servers", test::ClosedTimeServersOption()};
        if (!window) args.push_back("--headless");
        Usage u = RunPlayer(args, work + "/player.log", window ? display : "", late ? 4 : 0, late ? 14 : 0);
        if (u.exitCode != 0) {
          std::printf("  %s: the player failed (exit %d)\n", what, u.exitCode);
          return;
        }
        (late ? settled : whole).push_back(late ? u.windowShare : u.cpuSeconds / u.wallSeconds);
      }
    }
    std::printf("  %-46s whole run %6.2f %%, settled %6.2f %% of a core\n", what, 100 * Median(whole), 100 * Median(settled));
  };
  if (xvfb > 0) {
    measure("window, still screen (Xvfb)", work + "/package", true);
    measure("window, loading screen with its spinner (Xvfb)", kSource + "/samples/package", true);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  } else {
    std::printf("  no Xvfb: window figures left out\n");
  }
  measure("headless, still screen", work + "/package", false);

  // The sample game's first screen: its bundles come from a local content server once, then every
  // run starts warm, so from 4 s on the game screen stands still.
  test::WaitExit(test::Spawn({kBinary, "pack", kSampleContent, "--out", work + "/site"}, work + "/pack.log"));
  pid_t server = test::Spawn({kBinary, "serve", work + "/site", "--port", "0"}, work + "/serve.log");
  std::string url;
  for (int i = 0; i < 300 && url.empty(); ++i) {
    url = test::FindLocalUrl(Read(work + "/serve.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!url.empty()) {
    fs::copy(kSource + "/samples/package", work + "/game", fs::copy_options::recursive);
    test::WaitExit(test::Spawn({kBinary, "pack", kSampleContent, "--out", work + "/site", "--package", work + "/game", "--server", url}, work + "/pack.log"));
    fs::remove_all(work + "/data");
    RunPlayer({kBinary, "run", "--package", work + "/game", "--data", work + "/data", "--platform", "android", "--headless", "--frames", "300",
               "--time-servers", test::ClosedTimeServersOption()},
              work + "/player.log");
    if (xvfb > 0) {
      xvfb = StartXvfb(display);
      if (xvfb > 0) {
        measure("window, the game's first screen (Xvfb)", work + "/game", true, true);
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
      }
    }
    measure("headless, the game's first screen", work + "/game", false, true);
  } else {
    std::printf("  no content server: game screen figures left out\n");
  }
  if (server > 0) {
    kill(server, SIGTERM);
    test::WaitExit(server);
  }
  fs::remove_all(work);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  int runs = 5;
  for (int i = 2; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  signal(SIGPIPE, SIG_IGN);
  if (mode == "queued") return Queued(runs);
  if (mode == "cpu") return Cpu(runs);
  std::fprintf(stderr, "usage: player_bench queued|cpu [--runs N]\n");
  return 2;
}
