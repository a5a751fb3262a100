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
  long framesDrawn = 0;
};

State& S() {
  static auto* s = new State;
  return *s;
}

void RenderHook() {
  auto& s = S();
  if (!started()) return;
  DrawFrame();
  ++s.framesDrawn;
  if (s.options.screenshotPath.empty() || s.framesDrawn != s.options.screenshotFrame) return;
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
      default:
        ForwardPointerEvent(event);
        break;
    }
  }
}

void DrawFrame() {
  if (!started()) return;
  BeginFrame();
  DrawUi();
  DrawOverlays();
  EndFrame();
}

}  // namespace engine::render
