#include "engine/render/pointer_pump.h"

#include <algorithm>
#include <map>

#include "engine/render/renderer.h"
#include "engine/ui/pointer_input.h"

namespace engine::render {

namespace {
struct State {
  Vector2 mouse;                         // where the mouse was last seen, UI coordinates
  std::map<SDL_FingerID, int> fingers;   // touch pointer of each finger that is down
};
State& S() {
  static auto* s = new State;
  return *s;
}

// Logical target pixels (y down, what SDL reports for the mouse) to UI points (y up).
Vector2 ToUiPoint(float x, float y) { return {x, static_cast<float>(height()) - y}; }

int MousePointer(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Touch positions come as fractions of the window; the window may show the logical target
// scaled and letterboxed, so they go through the window's pixels to the target's.
Vector2 FingerPoint(const SDL_TouchFingerEvent& finger) {
  SDL_Window* shown = window();
  int w = width(), h = height();
  if (shown) SDL_GetWindowSize(shown, &w, &h);
  float x = finger.x * static_cast<float>(w), y = finger.y * static_cast<float>(h);
  WindowToTarget(x, y);
  return ToUiPoint(x, y);
}

int FingerPointer(SDL_FingerID id, bool down) {
  auto& fingers = S().fingers;
  if (auto it = fingers.find(id); it != fingers.end()) return it->second;
  if (!down) return -1;
  // The lowest free touch pointer, so a finger put down again reuses its number.
  int pointer = ui::input::kFirstTouchPointer;
  while (std::any_of(fingers.begin(), fingers.end(), [pointer](const auto& f) { return f.second == pointer; })) ++pointer;
  fingers[id] = pointer;
  return pointer;
}
}  // namespace

bool ForwardPointerEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as mouse events; they are taken as touches below.
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      int pointer = MousePointer(event.button.button);
      Vector2 point = ToUiPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      S().mouse = point;
      if (pointer < 0) return true;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        ui::input::PointerDown(point, pointer);
      else
        ui::input::PointerUp(point, pointer);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      Vector2 point = ToUiPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      S().mouse = point;
      for (int pointer = 0; pointer < 3; ++pointer) ui::input::PointerMove(point, pointer);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
      float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      ui::input::Scroll(S().mouse, {flip * static_cast<float>(event.wheel.x), flip * static_cast<float>(event.wheel.y)});
      return true;
    }
    case SDL_FINGERDOWN: {
      int pointer = FingerPointer(event.tfinger.fingerId, true);
      ui::input::PointerDown(FingerPoint(event.tfinger), pointer);
      return true;
    }
    case SDL_FINGERMOTION: {
      int pointer = FingerPointer(event.tfinger.fingerId, false);
      if (pointer >= 0) ui::input::PointerMove(FingerPoint(event.tfinger), pointer);
      return true;
    }
    case SDL_FINGERUP: {
      int pointer = FingerPointer(event.tfinger.fingerId, false);
      if (pointer < 0) return true;
      S().fingers.erase(event.tfinger.fingerId);
      ui::input::PointerUp(FingerPoint(event.tfinger), pointer);
      return true;
    }
    case SDL_WINDOWEVENT:
      // A window that loses focus may never see the release.
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      S().fingers.clear();
      ui::input::ReleaseAll();
      return true;
    default:
      return false;
  }
}

}  // namespace engine::render
