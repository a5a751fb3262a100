// Renderer costs on the offscreen software target: a steady loading-screen frame, the layout of a
// wrapped tip, and a text that changes every frame (rasterised anew each time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/render/draw.h"
#include "engine/render/font_chain.h"
#include "engine/render/renderer.h"
#include "engine/render/text_layout.h"

namespace {

namespace render = engine::render;

void StartOnce() {
  static bool started = [] {
    engine::log::SetConsole(false);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return render::Start(render::Options{});
  }();
  if (!started) std::abort();
}

const char* kTip = "Tips: Hourglass can make all containers drop infinitely";
const char* kError = "获取最新版本失败\n请检查您的网络状态然后重试";

// What the loading screen draws each frame once its texts are rasterised: background, title, tip,
// error text, button and bar.
void BM_LoadingScreenFrame(benchmark::State& state) {
  StartOnce();
  render::TextStyle style;
  style.horizontal = render::HorizontalAlign::Center;
  for (auto _ : state) {
    render::BeginFrame({20, 30, 60, 255});
    render::FillRect({0, 0, 720, 256}, {200, 120, 40, 255});
    style.pixelSize = 60;
    render::DrawText("Loading", style, {255, 255, 255, 255}, {60, 300, 600, 90});
    style.pixelSize = 30;
    render::DrawText(kTip, style, {255, 255, 255, 255}, {60, 880, 600, 120});
    render::DrawText(kError, style, {255, 255, 255, 255}, {60, 520, 600, 160});
    render::FillRect({260, 720, 200, 80}, {60, 160, 90, 255});
    render::FillRect({60, 1060, 600, 24}, {0, 0, 0, 160});
    render::FillRect({60, 1060, 240, 24}, {90, 200, 120, 255});
    render::EndFrame();
  }
}
BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMillisecond);

// Wrapping and measuring a tip in a 600-pixel box (fonts already open).
void BM_LayoutWrappedTip(benchmark::State& state) {
  StartOnce();
  render::TextStyle style;
  style.pixelSize = 30;
  for (auto _ : state) benchmark::DoNotOptimize(render::LayoutText(kTip, style, 600, 120));
}
BENCHMARK(BM_LayoutWrappedTip)->Unit(benchmark::kMicrosecond);

// A label whose text changes every frame (a percentage): layout, rasterising and upload each time.
void BM_ChangingLabel(benchmark::State& state) {
  StartOnce();
  render::TextStyle style;
  style.pixelSize = 24;
  long i = 0;
  for (auto _ : state) {
    std::string label = std::to_string(i++ % 100000) + "%";
    benchmark::DoNotOptimize(render::DrawText(label, style, {255, 255, 255, 255}, {0, 0, 200, 40}));
    render::TrimTextures();
  }
}
BENCHMARK(BM_ChangingLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
