// Cold download of many bundles through the ResManager queue, beside the curl command-line tool
// fetching the same URLs from the same local content server, five transfers at a time each.
//
//   download_bench [--bundles N] [--size BYTES] [--runs N] [--loopback-only 1]
//
// Two links: loopback without limits (the queue polls once per frame at 60 fps, which bounds it),
// and a phone-like link (2.5 MB/s in all, 50 ms before every answer), where the queue should
// reach at least 90% of curl's throughput. Last, ten bundles of 10 MB on loopback: the longest
// frame while they arrive and are written, against the frame time. A plain program: one cold download takes seconds, which
// does not fit Google Benchmark's repeated iterations.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/serve.h"
#include "common/download_engine.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "res/content_name.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "support/bundle_fixture.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Config {
  int bundles = 50;
  size_t size = 1 << 20;
  int runs = 3;  // loopback runs; the median counts
  bool loopbackOnly = false;  // --loopback-only 1: the loopback figures alone
};

struct Figure {
  double seconds = 0;
  double longestFrame = 0;  // seconds between the starts of two frames, at most
  bool complete = false;
};

double MegabytesPerSecond(const Config& config, double seconds) { return double(config.bundles) * double(config.size) / 1e6 / seconds; }

// Bundle files are named by their content, as `pack` names them, so the queue checks each body
// against its name as it does on a device.
std::vector<std::string>& BundleNames() {
  static std::vector<std::string> names;
  return names;
}
std::string BundleName(int i) { return BundleNames()[static_cast<size_t>(i)]; }

// Bundles (the queue checks that a bundle is one) of one asset of random bytes each, which
// nothing along the way can compress.
void MakeSite(const Config& config, const std::string& site) {
  fs::create_directories(site);
  std::mt19937_64 random(42);
  std::string bytes(config.size, '\0');
  BundleNames().clear();
  for (int i = 0; i < config.bundles; ++i) {
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      uint64_t word = random();
      std::memcpy(bytes.data() + at, &word, 8);
    }
    const std::string archive = test::BundleBytes({{"Assets/Resources/b" + std::to_string(i) + ".bytes", bytes}});
    char stem[32];
    std::snprintf(stem, sizeof stem, "bundle%02d.ab", i);
    BundleNames().push_back(res_content::ContentFileName(stem, {reinterpret_cast<const uint8_t*>(archive.data()), archive.size()}));
    std::ofstream(site + "/" + BundleNames().back(), std::ios::binary) << archive;
  }
}

bool AllFilesThere(const Config& config, const std::string& site, const std::string& folder) {
  for (int i = 0; i < config.bundles; ++i) {
    std::error_code ec, ec2;
    if (fs::file_size(folder + "/" + BundleName(i), ec) != fs::file_size(site + "/" + BundleName(i), ec2) || ec || ec2) return false;
  }
  return true;
}

Figure QueueDownload(const Config& config, const std::string& site, const std::string& baseUrl, const std::string& folder) {
  int finished = 0, failed = 0;
  auto handler = ResLoadedHandler::from([&](const std::any& result) {
    ++finished;
    if (!result.has_value()) ++failed;
  });
  auto started = Clock::now();
  for (int i = 0; i < config.bundles; ++i) ResManager::Download(baseUrl + "/" + BundleName(i), folder + "/" + BundleName(i), handler, 120);
  Figure figure;
  auto frameStart = Clock::now();
  while (finished < config.bundles && Clock::now() - started < std::chrono::minutes(5)) {
    engine::FrameLoop::Step();
    // A frame starts when the clock's wait ends, inside Step; the time from one return to the next
    // is one whole frame all the same.
    auto now = Clock::now();
    figure.longestFrame = std::max(figure.longestFrame, std::chrono::duration<double>(now - frameStart).count());
    frameStart = now;
  }
  figure.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  figure.complete = finished == config.bundles && failed == 0 && AllFilesThere(config, site, folder);
  return figure;
}

Figure CurlDownload(const Config& config, const std::string& site, const std::string& baseUrl, const std::string& folder) {
  fs::create_directories(folder);
  std::vector<std::string> args = {"curl", "--silent", "--show-error", "--no-progress-meter", "--fail", "--parallel", "--parallel-max", "5"};
  for (int i = 0; i < config.bundles; ++i) {
    args.push_back(baseUrl + "/" + BundleName(i));
    args.push_back("--output");
    args.push_back(folder + "/" + BundleName(i));
  }
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  auto started = Clock::now();
  pid_t pid = 0;
  Figure figure;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start curl (install the Debian package curl)\n");
    return figure;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  figure.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  figure.complete = WIFEXITED(status) && WEXITSTATUS(status) == 0 && AllFilesThere(config, site, folder);
  return figure;
}

// The median of the complete runs (incomplete when none is).
Figure Median(std::vector<Figure> figures) {
  std::erase_if(figures, [](const Figure& f) { return !f.complete; });
  if (figures.empty()) return {};
  std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
  return figures[figures.size() / 2];
}

void Report(const char* link, const Config& config, const Figure& queue, const Figure& curl) {
  auto show = [&](const char* who, const Figure& f) {
    if (f.complete)
      std::printf("  %-26s %7.2f s  %8.2f MB/s\n", who, f.seconds, MegabytesPerSecond(config, f.seconds));
    else
      std::printf("  %-26s FAILED\n", who);
  };
  std::printf("%s\n", link);
  show("ResManager queue (60 fps)", queue);
  show("curl --parallel-max 5", curl);
  if (queue.complete && curl.complete)
    std::printf("  queue / curl throughput    %6.1f %%  (the queue takes %.2fx curl's time)\n", 100.0 * curl.seconds / queue.seconds,
                queue.seconds / curl.seconds);
  std::fflush(stdout);
}

Config ParseArgs(int argc, char** argv) {
  Config config;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    long value = std::strtol(argv[i + 1], nullptr, 10);
    if (value <= 0) continue;
    if (flag == "--bundles") config.bundles = static_cast<int>(value);
    if (flag == "--size") config.size = static_cast<size_t>(value);
    if (flag == "--runs") config.runs = static_cast<int>(value);
    if (flag == "--loopback-only") config.loopbackOnly = true;
  }
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  Config config = ParseArgs(argc, argv);
  std::string pattern = (fs::temp_directory_path() / "gh-download-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string site = root + "/site", data = root + "/data";
  MakeSite(config, site);
  bench::StartEngineForDownloads(data);
  std::printf("Cold download of %d bundles of %zu bytes, five transfers at a time\n\n", config.bundles, config.size);

  int run = 0;
  auto nextFolder = [&](const char* who) { return data + "/" + who + std::to_string(run++); };
  {
    serve::ServeOptions options;
    options.rootFolder = site;
    serve::ContentServer server(options);
    server.Start();
    std::vector<Figure> queue, curl;
    for (int i = 0; i < config.runs; ++i) {
      queue.push_back(QueueDownload(config, site, server.url(), nextFolder("queue")));
      curl.push_back(CurlDownload(config, site, server.url(), nextFolder("curl")));
    }
    Report("Loopback, no limits (median of runs):", config, Median(queue), Median(curl));
  }
  if (!config.loopbackOnly) {
    serve::ServeOptions options;
    options.rootFolder = site;
    options.bytesPerSecond = 2'500'000;
    options.delaySeconds = 0.05;
    serve::ContentServer server(options);
    server.Start();
    Figure queue = QueueDownload(config, site, server.url(), nextFolder("queue"));
    Figure curl = CurlDownload(config, site, server.url(), nextFolder("curl"));
    Report("\nPhone-like link, 2.5 MB/s in all, 50 ms per request:", config, queue, curl);
  }
  if (!config.loopbackOnly) {
    Config big;
    big.bundles = 10;
    big.size = 10u << 20;
    const std::string bigSite = root + "/big-site";
    MakeSite(big, bigSite);
    serve::ServeOptions options;
    options.rootFolder = bigSite;
    serve::ContentServer server(options);
    server.Start();
    std::vector<double> longest;
    for (int i = 0; i < config.runs; ++i) {
      Figure f = QueueDownload(big, bigSite, server.url(), nextFolder("big"));
      if (f.complete) longest.push_back(f.longestFrame);
    }
    std::sort(longest.begin(), longest.end());
    std::printf("\nTen bundles of 10 MB on loopback, longest frame while they arrive and are written (%zu runs):\n", longest.size());
    if (!longest.empty())
      std::printf("  median %.1f ms, worst %.1f ms: %.2f and %.2f frame times of %.1f ms\n", 1e3 * longest[longest.size() / 2], 1e3 * longest.back(),
                  longest[longest.size() / 2] * 60, longest.back() * 60, 1e3 / 60);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
