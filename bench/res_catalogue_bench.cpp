// Building the bundle catalogue from a 5,000-record manifest, beside its floor: cutting the same
// manifest text into lines.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "platform/files.h"
#include "res/res_manager.h"

namespace {

constexpr int kRecords = 5000;
// The catalogue is built once per run and never cleared, so every pass appends another 5,000
// entries; a fixed pass count keeps that growth bounded.
constexpr int kPasses = 40;

struct Fixture {
  std::string manifestText;
  std::vector<std::string> lines;
  std::vector<std::string> packageFiles;
};

std::string BundleName(int k) { return "bundles/g" + std::to_string(k % 50) + "/b" + std::to_string(k) + ".ab"; }

// A manifest shaped like a real one: three assets per bundle, two dependencies each, every other
// bundle already downloaded and a few shipped in the package.
const Fixture& F() {
  static const Fixture* f = [] {
    engine::log::SetConsole(false);
    auto root = std::filesystem::temp_directory_path() / ("gh-catalogue-bench-" + std::to_string(::getpid()));
    engine::Application::Facts facts;
    facts.packageFolder = (root / "package").string();
    facts.dataFolder = (root / "data").string();
    std::filesystem::create_directories(facts.packageFolder);
    static const std::string removeAtExit = root.string();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    engine::Application::Configure(facts);
    auto* fx = new Fixture;
    for (int k = 0; k < kRecords; ++k) {
      std::string name = BundleName(k);
      std::string assets;
      for (int a = 0; a < 3; ++a) assets += (a ? "," : "") + std::string("Assets/Resources/ui/panel") + std::to_string(k) + "_" + std::to_string(a) + ".png";
      std::string deps = k == 0 ? "" : std::to_string(k - 1) + "," + std::to_string(k / 2);
      fx->manifestText += name + "\n" + assets + "\n" + std::to_string(1000 + k) + "\n" + std::to_string(k % 4) + "\n" + deps + "\n";
      if (k % 2 == 0) platform::files::WriteAll(ResManager::GetPersistentPath(name), "x", 1);
      if (k % 100 == 0) fx->packageFiles.push_back(name);
    }
    fx->lines = ResManager::SplitLines(fx->manifestText);
    return fx;
  }();
  return *f;
}

void BM_PrepareForAb5000Records(benchmark::State& state) {
  const Fixture& f = F();
  for (auto _ : state) {
    ResManager::PrepareForAb(std::string("https://cdn.example/res"), f.lines, f.packageFiles);
    benchmark::DoNotOptimize(ResManager::resDict().size());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PrepareForAb5000Records)->Iterations(kPasses)->Unit(benchmark::kMillisecond);

void BM_SplitLinesSameManifest(benchmark::State& state) {
  const Fixture& f = F();
  for (auto _ : state) {
    auto lines = ResManager::SplitLines(f.manifestText);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.manifestText.size()));
}
BENCHMARK(BM_SplitLinesSameManifest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
