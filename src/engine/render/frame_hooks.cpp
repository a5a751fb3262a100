#include "engine/render/frame_hooks.h"

#include <SDL2/SDL.h>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/render/overlays.h"
#include "engine/render/pointer_pump.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_painter.h"

namespace engine::render {

namespace {
struct State {
  bool attached = false;
  FrameHookOptions options;
  long framesDrawn = 0;  // frames of the Render phase, drawn or not (the screenshot counts these)
  // Drawing is skipped while the UI's fingerprint stays the same and the window shows what was
  // drawn last; an expose or resize makes the next frame draw.
  bool redrawDue = true;
  uint64_t drawnFingerprint = 0;
  long drawnFrames = 0;
  // A screenshot asked for while running: taken from the next frame, before it is shown.
  std::string requestedPath;
  std::function<void(bool)> requestDone;
};

State& S() {
  static auto* s = new State;
  return *s;
}

void RenderHook() {
  auto& s = S();
  if (!started()) return;
  ++s.framesDrawn;
  bool screenshotDue = !s.options.screenshotPath.empty() && s.framesDrawn == s.options.screenshotFrame;
  uint64_t fingerprint = UiFingerprint() ^ (OverlaysFingerprint() * 0x9e3779b97f4a7c15ull);
  bool requested = !s.requestedPath.empty();
  if (s.redrawDue || screenshotDue || requested || fingerprint != s.drawnFingerprint) {
    DrawFrame();
    ++s.drawnFrames;
    s.drawnFingerprint = fingerprint;
    s.redrawDue = false;
  }
  if (!screenshotDue) return;
  bool saved = SavePng(s.options.screenshotPath);
  if (saved) log::Info("Screenshot of frame " + std::to_string(s.framesDrawn) + " written to " + s.options.screenshotPath);
  if (s.options.onScreenshot) s.options.onScreenshot(saved);
}
}  // namespace

void AttachToFrameLoop(const FrameHookOptions& options) {
  auto& s = S();
  s.options = options;
  if (s.attached) return;
  s.attached = true;
  FrameLoop::AddHook(FrameLoop::Phase::Input, [] { PumpEvents(); });
  FrameLoop::AddHook(FrameLoop::Phase::Render, RenderHook);
}

void PumpEvents() {
  if (!started()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        if (S().options.onQuit) S().options.onQuit();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // What lies over the UI (a simulated ad) takes its presses first.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
            OverlaysTakePointer(event.button.x, event.button.y, event.type == SDL_MOUSEBUTTONDOWN))
          break;
        ForwardPointerEvent(event);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED:
            S().redrawDue = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        S().redrawDue = true;
        break;
      default:
        ForwardPointerEvent(event);
        break;
    }
  }
}

long DrawnFrameCount() { return S().drawnFrames; }

void DrawFrame() {
  if (!started()) return;
  BeginFrame();
  DrawUi();
  DrawOverlays();
  auto& s = S();
  if (!s.requestedPath.empty()) {
    std::string path = std::move(s.requestedPath);
    auto done = std::move(s.requestDone);
    s.requestedPath.clear();
    s.requestDone = nullptr;
    bool saved = SavePng(path);
    if (saved) log::Info("Screenshot written to " + path);
    if (done) done(saved);
  }
  EndFrame();
}

void RequestScreenshot(std::string path, std::function<void(bool saved)> done) {
  S().requestedPath = std::move(path);
  S().requestDone = std::move(done);
}

}  // namespace engine::render
