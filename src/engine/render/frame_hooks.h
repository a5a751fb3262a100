#pragma once
// The renderer in the frame loop: SDL events in the Input phase (window close, mouse, wheel and
// touch on the UI, exposes and resizes, leaving the window and coming back, the back key), drawing
// in the Render phase when what the frame shows changed, and an optional screenshot of one frame.
#include <cstdint>
#include <functional>
#include <string>

namespace engine::render {

struct FrameHookOptions {
  std::string screenshotPath;  // empty: no screenshot
  long screenshotFrame = 1;    // 1 = the first frame drawn
  std::function<void()> onQuit;              // the window was closed
  std::function<void()> onBack;              // the back key (Escape on a desktop) was pressed
  std::function<void(bool saved)> onScreenshot;  // after the screenshot frame
};

// Registers the hooks once; later calls only replace the options.
void AttachToFrameLoop(const FrameHookOptions& options);

// Reads pending SDL events: quit calls onQuit, a press of Escape (or of a device's back key) onBack;
// leaving the window pauses the app (engine/render/window_presence.h); mouse, wheel and touch go
// to the UI, except the mouse presses that an overlay (engine/render/overlays.h) takes first.
void PumpEvents();
// Draws one frame of the UI and the overlays on the target and shows it.
void DrawFrame();
// Frames the Render phase actually drew: a frame that would show what is already shown is skipped.
long DrawnFrameCount();
// Target pixels the last drawn frame drew: the whole target, or only the areas that changed when
// the target keeps its pixels.
int64_t LastDrawnArea();

// Writes the next drawn frame to a PNG, read before the frame is shown (a window's pixels are not
// defined after that); `done` learns whether it was written. A later request replaces a pending one.
void RequestScreenshot(std::string path, std::function<void(bool saved)> done = nullptr);

}  // namespace engine::render
