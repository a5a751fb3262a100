#include "engine/render/frame_hooks.h"

#include <SDL2/SDL.h>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/render/overlays.h"
#include "engine/render/pointer_pump.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_painter.h"
#include "engine/render/window_presence.h"
#include "engine/ui/canvas.h"

#include <vector>

namespace engine::render {

namespace {
struct State {
  bool attached = false;
  FrameHookOptions options;
  long framesDrawn = 0;  // frames of the Render phase, drawn or not (the screenshot counts these)
  // What the target shows, as the list of what was drawn last. A frame draws nothing while the
  // list stays the same; on a target that keeps its pixels it draws only where the list changed.
  // An expose or resize makes the next frame draw everything.
  bool redrawDue = true;
  std::vector<DrawItem> shown;
  std::vector<DrawItem> listing;  // the frame's list, kept to spare the allocations
  long drawnFrames = 0;
  int64_t lastDrawnArea = 0;
  // A screenshot asked for while running: taken from the next frame, before it is shown.
  std::string requestedPath;
  std::function<void(bool)> requestDone;
};

State& S() {
  static auto* s = new State;
  return *s;
}

// The overlays lie over the whole target; when one changes, everything is drawn again.
void ListFrame(std::vector<DrawItem>& items) {
  ListUi(items);
  items.push_back({{0, 0, width(), height()}, OverlaysFingerprint()});
}

// Draws the UI and the overlays within `areas` only, and shows the frame.
void DrawAreas(const std::vector<SDL_Rect>& areas) {
  for (const SDL_Rect& area : areas) {
    BeginArea(area);
    DrawUi();
    DrawOverlays();
    DrawUiOverOverlays();
    EndArea();
  }
  EndFrame(&areas);
}

void RenderHook() {
  auto& s = S();
  if (!started()) return;
  ++s.framesDrawn;
  bool screenshotDue = !s.options.screenshotPath.empty() && s.framesDrawn == s.options.screenshotFrame;
  bool requested = !s.requestedPath.empty();
  ListFrame(s.listing);
  const bool whole = s.redrawDue || screenshotDue || requested;
  if (whole || (!KeepsPixels() && s.listing != s.shown)) {
    DrawFrame();
    ++s.drawnFrames;
    s.lastDrawnArea = static_cast<int64_t>(width()) * height();
  } else if (KeepsPixels()) {
    std::vector<SDL_Rect> areas = ChangedAreas(s.shown, s.listing, width(), height());
    if (!areas.empty()) {
      DrawAreas(areas);
      ++s.drawnFrames;
      s.lastDrawnArea = 0;
      for (const SDL_Rect& area : areas) s.lastDrawnArea += static_cast<int64_t>(area.w) * area.h;
    }
  }
  s.redrawDue = false;
  std::swap(s.shown, s.listing);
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
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) MouseToTarget(event.button.x, event.button.y);
    if (event.type == SDL_MOUSEMOTION) MouseToTarget(event.motion.x, event.motion.y);
    switch (event.type) {
      case SDL_QUIT:
        if (S().options.onQuit) S().options.onQuit();
        break;
      case SDL_KEYDOWN:
        // One press, not the repeats of a key held down.
        if ((event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) && !event.key.repeat && S().options.onBack)
          S().options.onBack();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // What lies over the UI (a simulated ad) takes its presses first, unless a system dialog
        // lies over that.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && !ui::AnyCanvasOverOverlays() &&
            OverlaysTakePointer(event.button.x, event.button.y, event.type == SDL_MOUSEBUTTONDOWN))
          break;
        ForwardPointerEvent(event);
        break;
      case SDL_WINDOWEVENT:
        TakeWindowEvent(event.window.event);
        ForwardPointerEvent(event);  // a lost focus lets go of the pointers held down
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
int64_t LastDrawnArea() { return S().lastDrawnArea; }

void DrawFrame() {
  if (!started()) return;
  BeginFrame();
  DrawUi();
  DrawOverlays();
  DrawUiOverOverlays();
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
