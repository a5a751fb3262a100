// The start-up download's first frame at 1,000, 10,000, 100,000 and 1,000,000 missing bundles:
// LoadAbForGame queuing every one of them plus the first progress update, beside one catalogue
// build of the same manifest, and the peak memory of the whole child (manifest lines, catalogue,
// queue) per bundle, with the heap each of the three stages took. The lines are held as the boot
// holds them (the manifest's one text and where each line starts) and given up once the catalogue
// is built, as the boot does, so the queue reuses their room. The cost per bundle should
// not grow with the count.
//
//   startup_enqueue_bench [--runs N] [--sizes 1000,10000,100000,1000000] [--in-process]
//
// --in-process (given last) measures the first size once in this process, with no child: a heap profiler that
// follows no fork sees the stages then.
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

#include "common/measure_in_child.h"
#include "common/median.h"
#include "common/number_list.h"
#include "engine/application.h"
#include "engine/log.h"
#include "res/catalogue_build.h"
#include "res/record_store.h"
#include "res/res_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double catalogueSeconds = 0;
  double enqueueSeconds = 0;  // LoadAbForGame plus the first UpdateProgress
  double progressSeconds = 0;  // of which the progress update
  double peakBytes = 0;        // peak resident set of the child that measured
  // Heap in use (small chunks, mapped blocks, the record store) taken by each stage, per bundle: where it goes.
  double linesBytes = 0, catalogueBytes = 0, queueBytes = 0;
};

double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd + record_store::MappedBytes());
}

// Every bundle missing and fetched at start-up, two assets and two dependencies each, as a real manifest has them.
ManifestLines Manifest(int records) {
  std::string text;
  text.reserve(static_cast<size_t>(records) * 104);
  for (int k = 0; k < records; ++k) {
    text.append("bundles/g" + std::to_string(k % 50) + "/b" + std::to_string(k) + ".ab\n");
    text.append("Assets/Resources/a" + std::to_string(k) + ".png,Assets/Resources/t" + std::to_string(k) + ".txt\n");
    text.append(std::to_string(100000 + k % 997) + "\n");
    text.append("1\n");
    text.append((k >= 2 ? std::to_string(k - 1) + "," + std::to_string(k - 2) : "") + "\n");
  }
  text.shrink_to_fit();
  return ManifestLines(std::move(text));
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
  ManifestLines lines = Manifest(records);
  const double withLines = HeapInUse();
  Figures f;
  auto t0 = Clock::now();
  CatalogueBuild(std::string("http://127.0.0.1:9"), lines, {}).Advance(std::chrono::nanoseconds::max());
  auto t1 = Clock::now();
  const double withCatalogue = HeapInUse();
  // As the boot does: the lines are not read again once the catalogue is built.
  lines.clear();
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
  const auto run = bench::MeasureInChild([&] { return MeasureInThisProcess(records, root); });
  Figures f = run.figures;
  f.peakBytes = run.peakBytes;
  std::filesystem::remove_all(root);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<int> sizes = {1000, 10000, 100000, 1000000};
  bool inProcess = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--in-process") inProcess = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--sizes") {
      // One size alone is what a profile of the largest burst needs.
      sizes = bench::PositiveNumbers(argv[i + 1]);
    }
  }
  const std::string base = (std::filesystem::temp_directory_path() / ("gh-enqueue-bench-" + std::to_string(getpid()))).string();
  if (inProcess) {
    const Figures f = MeasureInThisProcess(sizes.front(), base);
    std::printf("%d bundles in this process: heap B / bundle lines %.0f, catalogue %.0f, queue %.0f\n", sizes.front(), f.linesBytes,
                f.catalogueBytes, f.queueBytes);
    std::filesystem::remove_all(base);
    return 0;
  }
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
    double e = bench::Median(enqueue), c = bench::Median(catalogue), p = bench::Median(progress), m = bench::Median(peak);
    double perBundle = e / records * 1e6, perRecord = c / records * 1e6;
    if (firstPerBundle == 0) firstPerBundle = perBundle;
    if (firstPerRecord == 0) firstPerRecord = perRecord;
    std::printf("%9d %12.2f %12.3f %11.2f ms %13.2f %14.3f %12.1f %12.0f %16.0f+%.0f+%.0f\n", records, e * 1e3, perBundle, p * 1e3, c * 1e3,
                perRecord, m / 1e6, m / records, bench::Median(linesHeap), bench::Median(catalogueHeap), bench::Median(queueHeap));
    if (records != sizes.front())
      std::printf("  %d / %d: enqueue cost per bundle %.2fx, catalogue cost per record %.2fx\n", records, sizes.front(), perBundle / firstPerBundle,
                  perRecord / firstPerRecord);
  }
  return 0;
}
