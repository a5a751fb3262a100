// UI costs per frame: the rectangles the renderer reads for a screen-sized tree, the hit test of a
// click, and the tween step.
#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "engine/tween.h"

namespace {

using engine::SceneObject;
using engine::ui::LayoutNode;

// A canvas with `panels` panels of `items` items, each item with a label: a deep enough tree for a
// game screen (1 + panels * (1 + 2 * items) nodes, depth 4).
SceneObject* BuildScreen(int panels, int items) {
  engine::log::SetConsole(false);
  auto* canvas = SceneObject::Create("Canvas");
  canvas->AddComponent<LayoutNode>();
  canvas->AddComponent<engine::ui::Canvas>();
  for (int p = 0; p < panels; ++p) {
    auto* panel = SceneObject::Create("Panel", canvas);
    auto* rt = panel->AddComponent<LayoutNode>();
    // Panels stack as equal strips of the canvas height: with 8 panels, panel 2 spans 0.25 to
    // 0.375.
    rt->SetAnchorMin({0, p / float(panels)});
    rt->SetAnchorMax({1, (p + 1) / float(panels)});
    rt->SetSizeDelta({-20, -10});
    for (int i = 0; i < items; ++i) {
      auto* item = SceneObject::Create("Item", panel);
      item->AddComponent<LayoutNode>()->SetAnchoredPosition({i * 10.0f, 0});
      item->AddComponent<engine::ui::Image>();
      auto* label = SceneObject::Create("Label", item);
      label->AddComponent<LayoutNode>();
      label->AddComponent<engine::ui::Text>()->text = "label";
    }
  }
  return canvas;
}

void BM_WorldRectsOfAScreen(benchmark::State& state) {
  // Static, because the library may call this function several times to settle the iteration
  // count; the tree is built once and stays out of the timed loop.
  static SceneObject* canvas = BuildScreen(8, 8);
  for (auto _ : state) {
    float sum = 0;
    engine::ui::ForEachInDrawOrder(canvas, [&](SceneObject* g, const engine::ui::ShownArea&) {
      if (auto* rt = engine::ui::RectOf(g)) sum += rt->worldRect().width;
    });
    benchmark::DoNotOptimize(sum);
  }
  // Counts the nodes of BuildScreen(8, 8): the canvas, plus 17 a panel (itself, 8 items, 8
  // labels), so 137 an iteration. Change it together with those arguments.
  state.SetItemsProcessed(state.iterations() * (1 + 8 * 17));
}
BENCHMARK(BM_WorldRectsOfAScreen);

void BM_RaycastAllOfAScreen(benchmark::State& state) {
  static SceneObject* canvas = BuildScreen(8, 8);
  // RaycastAll takes only a point, so this is the one use of the pointer.
  benchmark::DoNotOptimize(canvas);
  for (auto _ : state) benchmark::DoNotOptimize(engine::ui::events::RaycastAll({360, 640}));
}
BENCHMARK(BM_RaycastAllOfAScreen);

void BM_TweenStep(benchmark::State& state) {
  static float values[1000];
  int count = static_cast<int>(state.range(0));
  // Tweens left from an earlier call would be stepped too, but not counted in `count`.
  engine::tween::KillAll();
  // At 1/60 s a step, a duration of 1e9 s takes about 6e10 steps, so no tween ends while timed and
  // each step has the full load.
  for (int i = 0; i < count; ++i)
    engine::tween::To([i] { return values[i]; }, [i](float v) { values[i] = v; }, 1, 1e9f)
        .SetEase(engine::tween::Ease::InOutSine);
  for (auto _ : state) engine::tween::Step(1.0f / 60, 1.0f / 60);
  state.SetItemsProcessed(state.iterations() * count);
  engine::tween::KillAll();
  engine::tween::Step(0, 0);
}
// The largest argument may not exceed the 1000 elements of `values`, which the tweens index by
// number.
BENCHMARK(BM_TweenStep)->Arg(10)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
