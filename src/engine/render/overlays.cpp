#include "engine/render/overlays.h"

#include <vector>

namespace engine::render {

namespace {
struct State {
  std::vector<std::function<void()>> overlays;
  std::vector<std::function<bool(int, int, bool)>> filters;
};
State& S() {
  static auto* s = new State;
  return *s;
}
}  // namespace

void AddOverlay(std::function<void()> draw) { S().overlays.push_back(std::move(draw)); }
void AddPointerFilter(std::function<bool(int, int, bool)> filter) { S().filters.push_back(std::move(filter)); }

void DrawOverlays() {
  for (auto& draw : S().overlays) draw();
}

bool OverlaysTakePointer(int x, int y, bool down) {
  for (auto& filter : S().filters)
    if (filter(x, y, down)) return true;
  return false;
}

}  // namespace engine::render
