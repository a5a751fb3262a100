#pragma once
// Layers that platform backends put over the UI (a simulated ad, say): drawn after the UI in every
// frame, and offered each left mouse press and release before the UI sees it, so what is on top
// also takes the click.
#include <cstdint>
#include <functional>

namespace engine::render {

// Draws on the target after the UI, in the order added. `fingerprint` changes whenever what the
// overlay would draw changes: frames are only drawn again when the UI's or an overlay's does.
void AddOverlay(std::function<void()> draw, std::function<uint64_t()> fingerprint);
// Returns true to take the press (or release) away from the UI. Offered in the order added.
void AddPointerFilter(std::function<bool(int x, int y, bool down)> filter);

// The frame hooks call these.
void DrawOverlays();
uint64_t OverlaysFingerprint();
// A left button press or release at a point in target pixels (y down): true when a filter took it.
bool OverlaysTakePointer(int x, int y, bool down);

}  // namespace engine::render
