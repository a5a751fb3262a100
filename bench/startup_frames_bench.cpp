// The frames of a cold start-up download: every bundle of a catalogue of tiny bundles missing and
// fetched from a local content server, with the progress updated every 0.1 s as the loading screen
// does. Prints, per catalogue size, the longest frame and the 99th percentile against the frame
// time, and what one progress update costs (median and longest). The frames counted start with
// the catalogue build, spread over frames as the boot controller spreads it, and the frame that
// starts the download; where the longest frame fell is printed too (frame 0 starts the download).
//
//   startup_frames_bench [--runs N] [--sizes 20000,50000,100000,1000000] [--site FOLDER] [--whole-build 1]
//
// --whole-build 1 builds the catalogue in one frame instead (PrepareForAb), for comparison.
//
// The bundles are written once into FOLDER (default under the temporary folder) and kept there for
// later runs. Above kLargestSiteWritten bundles only the manifest is written: the bundles are
// missing on the server too, and a run counts the frames of its first kFramesOfUnservedSeconds. The resource manager's state lives for the process, so each run is a child process
// of its own; the median of the runs counts. A plain program: one run takes seconds.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/serve.h"
#include "common/download_engine.h"
#include "common/measure_in_child.h"
#include "common/median.h"
#include "common/number_list.h"
#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "boot/main.h"
#include "platform/tasks.h"
#include "res/catalogue_build.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "support/bundle_fixture.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double longestFrame = 0, p99Frame = 0;
  double updateMedian = 0, updateLongest = 0;
  double seconds = 0;
  int updates = 0;
  bool complete = false;
  // Where the longest frame fell: its number counted from the frame that starts the download
  // (below zero: a frame of the catalogue build).
  int longestAt = 0;
};

constexpr int kLargestSiteWritten = 100000;
constexpr double kFramesOfUnservedSeconds = 3;

std::string BundleName(int k) { return "b/" + std::to_string(k % 100) + "/t" + std::to_string(k) + ".ab"; }

// The site's bundles and the manifest lines naming them (with their sizes), made once.
std::vector<std::string> MakeSite(const std::string& site, int bundles) {
  const std::string manifest = site + "/manifest.lines";
  if (!fs::exists(manifest)) {
    fs::create_directories(site);
    std::ofstream out(manifest + ".partial");
    for (int k = 0; k < bundles; ++k) {
      const std::string name = BundleName(k);
      uintmax_t size = 200;
      if (bundles <= kLargestSiteWritten) {
        fs::create_directories(fs::path(site + "/" + name).parent_path());
        test::WriteBundle(site + "/" + name, {{"Assets/Resources/t" + std::to_string(k) + ".txt", "t" + std::to_string(k)}});
        size = fs::file_size(site + "/" + name);
      }
      out << name << "\nAssets/Resources/t" << k << ".txt\n" << size << "\n1\n\n";
    }
    out.close();
    fs::rename(manifest + ".partial", manifest);
  }
  std::vector<std::string> lines;
  std::ifstream in(manifest);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.emplace_back();
  return lines;
}

// The catalogue built in one frame, as before the boot spread it.
bool wholeBuild = false;

Figures MeasureInThisProcess(const std::string& site, const std::vector<std::string>& lineList, const std::string& data) {
  // Held as the boot holds them: the manifest's one text and where its lines start.
  std::string text;
  for (size_t k = 0; k < lineList.size(); ++k) text.append(lineList[k]).append(k + 1 < lineList.size() ? "\n" : "");
  ManifestLines lines(std::move(text));
  bench::StartEngineForDownloads(data);

  serve::ServeOptions options;
  options.rootFolder = site;
  serve::ContentServer server(options);
  server.Start();
  const bool served = lines.size() / 5 <= static_cast<size_t>(kLargestSiteWritten);

  Figures f;
  std::vector<double> frames, updates;
  auto started = Clock::now(), lastUpdate = started;
  auto frameStart = Clock::now();
  auto endFrame = [&] {
    auto now = Clock::now();
    frames.push_back(std::chrono::duration<double>(now - frameStart).count());
    frameStart = now;
  };
  {
    CatalogueBuild build(server.url(), lines, {}, CatalogueBuild::DataFolderListing::OnWorker);
    const auto slice = wholeBuild ? std::chrono::nanoseconds::max() : std::chrono::nanoseconds(Main::kCatalogueSlice);
    while (!build.Advance(slice)) {
      engine::FrameLoop::Step();
      endFrame();
    }
  }
  // The lines go once the catalogue is built, freed on a worker as the boot controller frees them.
  platform::tasks::Run([owned = std::make_shared<ManifestLines>(std::move(lines))] {
    owned->clear();
    return true;
  });
  const size_t buildFrames = frames.size();
  auto result = ResManager::LoadAbForGame();
  const auto end = served ? started + std::chrono::minutes(10)
                          : Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFramesOfUnservedSeconds));
  while (result->isLoading && Clock::now() < end) {
    engine::FrameLoop::Step();
    if (Clock::now() - lastUpdate >= std::chrono::milliseconds(100)) {
      auto t0 = Clock::now();
      result->UpdateProgress();
      lastUpdate = Clock::now();
      updates.push_back(std::chrono::duration<double>(lastUpdate - t0).count());
    }
    endFrame();
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  f.complete = !served || (!result->isLoading && std::get_if<bool>(&result->obj) && *std::get_if<bool>(&result->obj));
  if (!frames.empty())
    f.longestAt = static_cast<int>(std::max_element(frames.begin(), frames.end()) - frames.begin()) - static_cast<int>(buildFrames);
  std::sort(frames.begin(), frames.end());
  std::sort(updates.begin(), updates.end());
  if (!frames.empty()) {
    f.longestFrame = frames.back();
    f.p99Frame = frames[frames.size() * 99 / 100];
  }
  if (!updates.empty()) {
    f.updateMedian = updates[updates.size() / 2];
    f.updateLongest = updates.back();
  }
  f.updates = static_cast<int>(updates.size());
  return f;
}

Figures MeasureInChild(const std::string& site, const std::vector<std::string>& lines, const std::string& data) {
  const Figures f = bench::MeasureInChild([&] { return MeasureInThisProcess(site, lines, data); }).figures;
  std::error_code ec;
  fs::remove_all(data, ec);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<int> sizes = {20000, 50000, 100000};
  std::string siteRoot = (fs::temp_directory_path() / "gh-startup-frames-site").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--site") siteRoot = argv[i + 1];
    if (option == "--whole-build") wholeBuild = std::string(argv[i + 1]) == "1";
    if (option == "--sizes") sizes = bench::PositiveNumbers(argv[i + 1]);
  }
  const double frame = 1.0 / 60;
  std::printf("Cold start-up download of tiny bundles from a local server, progress every 0.1 s (median of %d runs, %u cores)\n", runs,
              std::thread::hardware_concurrency());
  std::printf("%9s %12s %14s %12s %14s %16s %9s %10s\n", "bundles", "longest ms", "frame times", "p99 ms", "frame times",
              "update med us", "max us", "seconds");
  for (int bundles : sizes) {
    const std::string site = siteRoot + "/" + std::to_string(bundles);
    const std::vector<std::string> lines = MakeSite(site, bundles);
    std::vector<double> longest, p99, updateMedian, updateLongest, seconds;
    std::vector<int> longestAt;
    int failed = 0;
    for (int r = 0; r < runs; ++r) {
      const std::string data = (fs::temp_directory_path() / ("gh-startup-frames-" + std::to_string(getpid()) + "-" + std::to_string(r))).string();
      Figures f = MeasureInChild(site, lines, data);
      if (!f.complete) {
        ++failed;
        continue;
      }
      longest.push_back(f.longestFrame);
      longestAt.push_back(f.longestAt);
      p99.push_back(f.p99Frame);
      updateMedian.push_back(f.updateMedian);
      updateLongest.push_back(f.updateLongest);
      seconds.push_back(f.seconds);
    }
    const double l = bench::Median(longest), p = bench::Median(p99);
    std::string at;
    for (int k : longestAt) at += (at.empty() ? "" : ",") + std::to_string(k);
    std::printf("%9d %12.1f %14.2f %12.1f %14.2f %16.1f %9.1f %10.2f  longest at frame %s%s\n", bundles, l * 1e3, l / frame, p * 1e3,
                p / frame, bench::Median(updateMedian) * 1e6, bench::Median(updateLongest) * 1e6, bench::Median(seconds), at.c_str(),
                failed ? (" (" + std::to_string(failed) + " runs incomplete)").c_str() : "");
    std::fflush(stdout);
  }
  return 0;
}
