#include "engine/render/window_presence.h"

#include "engine/app_pause.h"

namespace engine::render {
namespace {
struct State {
  // A window starts hidden until its first frame is drawn; being hidden counts only once it was
  // shown. Focus counts only once it was lost: a window that never had it (no window manager gives
  // it) has not been left.
  bool shownOnce = false;
  bool hidden = false, minimised = false, unfocused = false;
  PauseHold hold{"the window was left"};
};
State& S() {
  static auto* s = new State;
  return *s;
}
}  // namespace

void TakeWindowEvent(Uint8 event) {
  auto& s = S();
  switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
      s.shownOnce = true;
      s.hidden = false;
      break;
    case SDL_WINDOWEVENT_HIDDEN: s.hidden = s.shownOnce; break;
    case SDL_WINDOWEVENT_MINIMIZED: s.minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: s.minimised = false; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: s.unfocused = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: s.unfocused = false; break;
    default: return;
  }
  if (WindowLeft())
    s.hold.Begin();
  else
    s.hold.End();
}

bool WindowLeft() {
  const auto& s = S();
  return s.hidden || s.minimised || s.unfocused;
}

}  // namespace engine::render
