// Shaping cost of one label: what PersianArabicFix spends per text when a screen starts.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text_shaper.h"

namespace {

// "مرحبا بك في اللعبة 12" (welcome to the game 12), repeated to the given number of words.
std::string ArabicLine(int words) {
  const std::string word[] = {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "\xD8\xA8\xD9\x83", "\xD9\x81\xD9\x8A",
                              "\xD8\xA7\xD9\x84\xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9", "12"};
  std::string line;
  for (int i = 0; i < words; ++i) line += (i ? " " : "") + word[i % 5];
  return line;
}

void BM_FixArabicLine(benchmark::State& state) {
  std::string line = ArabicLine(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::text_shaper::Fix(line));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_FixArabicLine)->Arg(5)->Arg(50);

// A label without right-to-left letters, the common case on most devices.
void BM_FixLatinLine(benchmark::State& state) {
  std::string line = "Tips: Hourglass can make all containers drop infinitely";
  for (auto _ : state) benchmark::DoNotOptimize(platform::text_shaper::Fix(line));
}
BENCHMARK(BM_FixLatinLine);

}  // namespace

BENCHMARK_MAIN();
