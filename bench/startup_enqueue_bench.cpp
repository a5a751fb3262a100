// The start-up download's first frame at 1,000, 10,000, 100,000 and 1,000,000 missing bundles:
// LoadAbForGame queuing every one of them plus the first progress update, beside one catalogue
// build of the same manifest, and the peak memory of the whole child (manifest lines, catalogue,
// queue) per bundle, with the heap each of the three stages took. The lines are given up once the
// catalogue is built, as the boot does, so the queue reuses their room. The cost per bundle should
// not grow with the count.
//
//   startup_enqueue_bench [--runs N] [--sizes 1000,10000,100000,1000000]
//
// The resource manager's state lives for the process and is never cleared, so every measurement
// runs in a child process of its own; the median of the runs counts. A plain program for that
// reason (Google Benchmark repeats inside one process).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "res/res_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double catalogueSeconds = 0;
  double enqueueSeconds = 0;  // LoadAbForGame plus the first UpdateProgress
  double progressSeconds = 0;  // of which the progress update
  double peakBytes = 0;        // peak resident set of the child that measured
  // Heap in use (small chunks and mapped blocks) taken by each stage, per bundle: where it goes.
  double linesBytes = 0, catalogueBytes = 0, queueBytes = 0;
};

double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// Every bundle missing and fetched at start-up, two assets and two dependencies each, as a real manifest has them.
std::vector<std::string> Manifest(int records) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(records) * 5 + 1);
  for (int k = 0; k < records; ++k) {
    std::string name = "bundles/g" + std::to_string(k % 50) + "/b" + std::to_string(k) + ".ab";
    lines.push_back(name);
    lines.push_back("Assets/Resources/a" + std::to_string(k) + ".png,Assets/Resources/t" + std::to_string(k) + ".txt");
    lines.push_back(std::to_string(100000 + k % 997));
    lines.push_back("1");
    lines.push_back(k >= 2 ? std::to_string(k - 1) + "," + std::to_string(k - 2) : "");
  }
  lines.emplace_back();
  return lines;
}

Figures MeasureInThisProcess(int records, const std::string& root) {
  engine::log::SetConsole(false);
  engine::Application::Facts facts;
  facts.packageFolder = root + "/package";
  facts.dataFolder = root + "/data";
  std::filesystem::create_directories(facts.packageFolder);
  std::filesystem::create_directories(facts.dataFolder);
  engine::Application::Configure(facts);
  const double before = HeapInUse();
  std::vector<std::string> lines = Manifest(records);
  const double withLines = HeapInUse();
  Figures f;
  auto t0 = Clock::now();
  ResManager::PrepareForAb(std::string("http://127.0.0.1:9"), lines, {});
  auto t1 = Clock::now();
  const double withCatalogue = HeapInUse();
  // As the boot does: the lines are not read again once the catalogue is built.
  std::vector<std::string>().swap(lines);
  const double withoutLines = HeapInUse();
  auto result = ResManager::LoadAbForGame();
  auto tq = Clock::now();
  result->UpdateProgress();
  auto t2 = Clock::now();
  f.progressSeconds = std::chrono::duration<double>(t2 - tq).count();
  f.linesBytes = (withLines - before) / records;
  f.catalogueBytes = (withCatalogue - withLines) / records;
  f.queueBytes = (HeapInUse() - withoutLines) / records;
  f.catalogueSeconds = std::chrono::duration<double>(t1 - t0).count();
  f.enqueueSeconds = std::chrono::duration<double>(t2 - t1).count();
  if (!result->isLoading || result->progress != 0) f.enqueueSeconds = -1;
  return f;
}

Figures MeasureInChild(int records, const std::string& root) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Figures f = MeasureInThisProcess(records, root);
    (void)!write(fds[1], &f, sizeof f);
    _exit(0);
  }
  close(fds[1]);
  Figures f;
  if (read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f = {};
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  f.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  std::filesystem::remove_all(root);
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<int> sizes = {1000, 10000, 100000, 1000000};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--sizes") {
      // One size alone is what a profile of the largest burst needs.
      sizes.clear();
      for (const char* at = argv[i + 1]; *at;) {
        char* end = nullptr;
        long n = std::strtol(at, &end, 10);
        if (end == at) break;
        if (n > 0) sizes.push_back(static_cast<int>(n));
        at = *end == ',' ? end + 1 : end;
      }
    }
  }
  const std::string base = (std::filesystem::temp_directory_path() / ("gh-enqueue-bench-" + std::to_string(getpid()))).string();
  std::printf("LoadAbForGame + first progress update, every bundle missing (median of %d runs)\n", runs);
  std::printf("%9s %12s %12s %14s %13s %14s %12s %12s %28s\n", "bundles", "enqueue ms", "us / bundle", "of it progress", "catalogue ms",
              "us / record", "peak RSS MB", "B / bundle", "heap B / bundle: lines+cat+q");
  double firstPerBundle = 0, firstPerRecord = 0;
  for (int records : sizes) {
    std::vector<double> enqueue, catalogue, progress, peak, linesHeap, catalogueHeap, queueHeap;
    for (int r = 0; r < runs; ++r) {
      Figures f = MeasureInChild(records, base + "-" + std::to_string(records) + "-" + std::to_string(r));
      enqueue.push_back(f.enqueueSeconds);
      catalogue.push_back(f.catalogueSeconds);
      progress.push_back(f.progressSeconds);
      peak.push_back(f.peakBytes);
      linesHeap.push_back(f.linesBytes);
      catalogueHeap.push_back(f.catalogueBytes);
      queueHeap.push_back(f.queueBytes);
    }
    double e = Median(enqueue), c = Median(catalogue), p = Median(progress), m = Median(peak);
    double perBundle = e / records * 1e6, perRecord = c / records * 1e6;
    if (firstPerBundle == 0) firstPerBundle = perBundle;
    if (firstPerRecord == 0) firstPerRecord = perRecord;
    std::printf("%9d %12.2f %12.3f %11.2f ms %13.2f %14.3f %12.1f %12.0f %16.0f+%.0f+%.0f\n", records, e * 1e3, perBundle, p * 1e3, c * 1e3,
                perRecord, m / 1e6, m / records, Median(linesHeap), Median(catalogueHeap), Median(queueHeap));
    if (records != sizes.front())
      std::printf("  %d / %d: enqueue cost per bundle %.2fx, catalogue cost per record %.2fx\n", records, sizes.front(), perBundle / firstPerBundle,
                  perRecord / firstPerRecord);
  }
  return 0;
}
