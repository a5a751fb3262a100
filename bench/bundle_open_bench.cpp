// Cost of opening a bundle, reading one asset from it and closing it, and of keeping many bundles
// open at once (a game that holds thousands).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/bundles/assets.h"
#include "support/bundle_fixture.h"

namespace {

const std::string& BundleFile() {
  static const std::string path = [] {
    std::string file = (std::filesystem::temp_directory_path() / "gh-bundle-open-bench.ab").string();
    std::map<std::string, std::string> entries;
    for (int i = 0; i < 20; ++i) entries["Assets/Resources/asset" + std::to_string(i) + ".txt"] = std::string(2000, static_cast<char>('a' + i));
    test::WriteBundle(file, entries);
    return file;
  }();
  return path;
}

void BM_OpenReadClose(benchmark::State& state) {
  const std::string& path = BundleFile();
  for (auto _ : state) {
    engine::Bundle* bundle = engine::Bundle::LoadFromFile(path);
    benchmark::DoNotOptimize(bundle->LoadAsset<engine::TextAsset>("Assets/Resources/asset7.txt"));
    bundle->Unload(true);
  }
}
BENCHMARK(BM_OpenReadClose);

// Opens N bundles, reads one asset of each, closes them all: per bundle.
void BM_HoldMany(benchmark::State& state) {
  const std::string& path = BundleFile();
  const auto count = static_cast<size_t>(state.range(0));
  std::vector<engine::Bundle*> open;
  open.reserve(count);
  for (auto _ : state) {
    for (size_t i = 0; i < count; ++i) {
      engine::Bundle* bundle = engine::Bundle::LoadFromFile(path);
      if (!bundle) break;
      benchmark::DoNotOptimize(bundle->LoadAsset<engine::TextAsset>("Assets/Resources/asset3.txt"));
      open.push_back(bundle);
    }
    state.counters["opened"] = static_cast<double>(open.size());
    for (engine::Bundle* bundle : open) bundle->Unload(true);
    open.clear();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(BM_HoldMany)->Arg(1000)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
