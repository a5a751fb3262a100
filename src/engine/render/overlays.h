#pragma once
// Layers that platform backends put over the UI (a simulated ad, say): drawn after the UI in every
// frame, and offered each left mouse press and release before the UI sees it, so what is on top
// also takes the click.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::render {

// Draws on the target after the UI, in the order added. `fingerprint` changes whenever what the
// overlay would draw changes: frames are only drawn again when the UI's or an overlay's does.
void AddOverlay(std::function<void()> draw, std::function<uint64_t()> fingerprint);
// Returns true to take the press (or release) away from the UI. Offered in the order added.
void AddPointerFilter(std::function<bool(int x, int y, bool down)> filter);

// A named rectangle an overlay covers, in target pixels (y down), for tools that check a frame's
// layout ("banner", say).
struct OverlayArea {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
};
// Lists what an overlay covers now; offered in the order added. Works without a renderer: a
// headless run still lays out where its overlays would be.
void AddOverlayAreas(std::function<std::vector<OverlayArea>()> areas);
std::vector<OverlayArea> OverlayAreas();

// The frame hooks call these.
void DrawOverlays();
uint64_t OverlaysFingerprint();
// A left button press or release at a point in target pixels (y down): true when a filter took it.
bool OverlaysTakePointer(int x, int y, bool down);

}  // namespace engine::render
