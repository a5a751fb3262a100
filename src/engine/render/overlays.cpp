/*
 * Keeps the callbacks that overlays register and runs them in the order added, folding their
 * fingerprints into one number that the frame hooks compare between frames. Nothing unregisters a
 * callback, so what it captures must outlive its last call.
 */
#include "engine/render/overlays.h"

#include <vector>

namespace engine::render {

namespace {
struct Overlay {
  std::function<void()> draw;
  std::function<uint64_t()> fingerprint;
};
struct State {
  std::vector<Overlay> overlays;
  std::vector<std::function<bool(int, int, bool)>> filters;
  std::vector<std::function<std::vector<OverlayArea>()>> areas;
};
State& S() {
  // Never deleted, so the callbacks are not destroyed at exit.
  static auto* s = new State;
  return *s;
}
}  // namespace

void AddOverlay(std::function<void()> draw, std::function<uint64_t()> fingerprint) {
  S().overlays.push_back({std::move(draw), std::move(fingerprint)});
}
void AddPointerFilter(std::function<bool(int, int, bool)> filter) { S().filters.push_back(std::move(filter)); }

void AddOverlayAreas(std::function<std::vector<OverlayArea>()> areas) { S().areas.push_back(std::move(areas)); }

std::vector<OverlayArea> OverlayAreas() {
  std::vector<OverlayArea> all;
  for (auto& areas : S().areas)
    for (auto& area : areas()) all.push_back(std::move(area));
  return all;
}

void DrawOverlays() {
  for (auto& overlay : S().overlays) overlay.draw();
}

uint64_t OverlaysFingerprint() {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the overlays' fingerprints
  for (auto& overlay : S().overlays) {
    // An overlay without a fingerprint counts as a constant 0.
    uint64_t f = overlay.fingerprint ? overlay.fingerprint() : 0;
    // Lowest byte first: 0x0102 feeds 02, 01, then six zeros.
    for (int i = 0; i < 8; ++i) h = (h ^ ((f >> (8 * i)) & 0xff)) * 1099511628211ull;
  }
  return h;
}

bool OverlaysTakePointer(int x, int y, bool down) {
  // The first taker ends the loop; later filters do not see that event.
  for (auto& filter : S().filters)
    if (filter(x, y, down)) return true;
  return false;
}

}  // namespace engine::render
