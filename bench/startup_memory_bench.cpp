// The player's peak memory in a cold start-up of a large catalogue, end to end: a package naming a
// local content server, whose manifest has 1,000,000 bundles of the start-up benchmarks' shape (two
// assets and two dependencies a bundle, about 103 MB), every bundle missing. The server answers the
// version and the manifest at once and holds every bundle request open, so the run goes through the
// manifest download, the catalogue build and the queueing of every bundle, and then stays with the
// whole queue; it ends after a fixed number of frames. Prints the peak resident set of the player
// per bundle, beside the same run with 1,000 bundles (what the process takes without a catalogue).
//
//   startup_memory_bench [--runs N] [--bundles 1000000] [--frames 900]
//
// The median of the runs counts.
#include <httplib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/holding_content_server.h"
#include "common/median.h"
#include "support/local_time_servers.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = GAMEHOST_BINARY;
const std::string kSource = GAMEHOST_SOURCE_DIR;
constexpr const char* kVersion = "7.0.0";

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every bundle missing, two assets and two dependencies each, as startup_enqueue_bench makes them.
std::string Manifest(int records) {
  std::string text;
  text.reserve(static_cast<size_t>(records) * 104);
  for (int k = 0; k < records; ++k) {
    text.append("bundles/g" + std::to_string(k % 50) + "/b" + std::to_string(k) + ".ab\n");
    text.append("Assets/Resources/a" + std::to_string(k) + ".png,Assets/Resources/t" + std::to_string(k) + ".txt\n");
    text.append(std::to_string(100000 + k % 997) + "\n1\n");
    text.append((k >= 2 ? std::to_string(k - 1) + "," + std::to_string(k - 2) : "") + "\n");
  }
  return text;
}

struct Run {
  double peakBytes = 0;
  bool reachedQueue = false;
  int exitCode = -1;
};

Run RunPlayer(const std::string& work, int frames, const bench::HoldingContentServer& server) {
  fs::remove_all(work + "/data");
  const std::vector<std::string> args = {kBinary,   "run",      "--package", work + "/package", "--data",
                                         work + "/data", "--platform", "android", "--headless",    "--frames",
                                         std::to_string(frames), "--time-servers", test::ClosedTimeServersOption()};
  const int before = server.bundleRequests();
  pid_t pid = fork();
  if (pid == 0) {
    const int fd = open((work + "/player.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    unsetenv("DISPLAY");
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  // The manifest copy shows the catalogue stage was reached, a bundle request that the queue sent.
  run.reachedQueue = fs::exists(work + "/data/res/manifest_" + std::string(kVersion) + ".dat") && server.bundleRequests() > before;
  return run;
}

// A package and a site of `bundles` bundles below `work`, with the server that serves the site.
std::unique_ptr<bench::HoldingContentServer> MakeContent(const std::string& work, int bundles) {
  fs::remove_all(work);
  Write(work + "/site/version/1.0.0.dat", std::string(kVersion) + "\n");
  Write(work + "/site/res/manifest_" + std::string(kVersion) + ".dat", Manifest(bundles));
  auto server = std::make_unique<bench::HoldingContentServer>(work + "/site", 64);
  fs::copy(kSource + "/samples/package", work + "/package", fs::copy_options::recursive);
  Write(work + "/package/http.dat", "# gamehost package: server base URLs\n" + server->url() + "\n");
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3, bundles = 1000000, frames = 900;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--bundles") bundles = std::max(1000, std::atoi(argv[i + 1]));
    if (option == "--frames") frames = std::max(60, std::atoi(argv[i + 1]));
  }
  const std::string base = (fs::temp_directory_path() / ("gh-startup-memory-" + std::to_string(getpid()))).string();
  const int sizes[] = {1000, bundles};
  std::printf("Peak resident set of a cold start-up, every bundle missing and queued, %d headless frames (median of %d runs)\n", frames, runs);
  double small = 0;
  for (int size : sizes) {
    const std::string work = base + "/" + std::to_string(size);
    auto server = MakeContent(work, size);
    std::vector<double> peaks;
    for (int r = 0; r < runs; ++r) {
      const Run run = RunPlayer(work, frames, *server);
      if (run.exitCode != 0 || !run.reachedQueue) {
        std::printf("  %d bundles: the player did not reach the queued download (exit %d), see %s/player.log\n", size, run.exitCode, work.c_str());
        return 1;
      }
      peaks.push_back(run.peakBytes);
    }
    const double peak = bench::Median(peaks);
    if (size == sizes[0]) small = peak;
    std::printf("  %9d bundles: peak %8.1f MB, %6.0f B a bundle; above the %d-bundle run %6.0f B a bundle\n", size, peak / 1e6, peak / size,
                sizes[0], (peak - small) / size);
    server.reset();
    fs::remove_all(work);
  }
  fs::remove_all(base);
  return 0;
}
