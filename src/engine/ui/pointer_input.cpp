#include "engine/ui/pointer_input.h"

#include <cmath>
#include <map>

#include "engine/ui/events.h"

namespace engine::ui::input {

namespace {
struct Press {
  Ref<SceneObject> pressed;     // takes the pointer-up and the click
  Ref<SceneObject> dragTarget;  // takes the drag begin, drags and drag end
  Vector2 pressPosition;
  Vector2 lastPosition;
  bool dragging = false;
  bool mayClick = true;
};
struct State {
  std::map<int, Press> presses;
  float threshold = kDefaultDragThreshold;
};
State& S() {
  static auto* s = new State;
  return *s;
}

SceneObject* TopHit(Vector2 point) {
  auto hits = events::RaycastAll(point);
  return hits.empty() ? nullptr : hits.front();
}

// Touches act as the primary button.
int ButtonOf(int pointer) { return pointer >= 0 && pointer < kFirstTouchPointer ? pointer : 0; }

PointerEventData DataFor(const Press& press, Vector2 point, int pointer) {
  PointerEventData data;
  data.position = point;
  data.delta = {point.x - press.lastPosition.x, point.y - press.lastPosition.y};
  data.pressPosition = press.pressPosition;
  data.button = ButtonOf(pointer);
  data.pointerPress = press.pressed;
  return data;
}

float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void BeginDrag(int pointer, Vector2 point) {
  // The table is brought up to date before any handler runs: a handler may press or release.
  Press& entry = S().presses[pointer];
  entry.dragging = true;
  entry.mayClick = false;
  Press press = entry;
  PointerEventData data = DataFor(press, point, pointer);
  data.delta = {point.x - press.pressPosition.x, point.y - press.pressPosition.y};
  // A button under the finger lets go when the finger starts scrolling its list.
  if (SceneObject* pressed = press.pressed.get(); pressed && pressed != press.dragTarget.get()) {
    entry.pressed = nullptr;
    data.pointerPress = nullptr;
    events::Execute(pressed, EventKind::PointerUp, data);
  }
  events::Execute(press.dragTarget.get(), EventKind::BeginDrag, data);
}

// Ends one press; `click` false lets go without a click.
void Release(int pointer, Vector2 point, bool click) {
  auto it = S().presses.find(pointer);
  if (it == S().presses.end()) return;
  Press press = it->second;
  S().presses.erase(it);  // handlers may press again
  PointerEventData data = DataFor(press, point, pointer);
  if (SceneObject* pressed = press.pressed.get()) {
    events::Execute(pressed, EventKind::PointerUp, data);
    // The element may be gone after its pointer-up.
    pressed = press.pressed.get();
    if (click && press.mayClick && pressed && events::HandlerInHierarchy(TopHit(point), EventKind::PointerClick) == pressed) {
      data.clickCount = 1;
      events::Execute(pressed, EventKind::PointerClick, data);
    }
  }
  if (press.dragging) events::Execute(press.dragTarget.get(), EventKind::EndDrag, data);
}
}  // namespace

float dragThreshold() { return S().threshold; }
void SetDragThreshold(float pixels) { S().threshold = pixels > 0 ? pixels : 0; }

bool IsDown(int pointer) { return S().presses.count(pointer) != 0; }

void PointerDown(Vector2 point, int pointer) {
  // A lost release (the window missed it) ends the old press first.
  if (auto it = S().presses.find(pointer); it != S().presses.end()) Release(pointer, it->second.lastPosition, false);
  Press press;
  press.pressPosition = press.lastPosition = point;
  PointerEventData data = DataFor(press, point, pointer);
  SceneObject* hit = TopHit(point);
  SceneObject* pressed = events::ExecuteHierarchy(hit, EventKind::PointerDown, data);
  // An element that only takes clicks still owns the press, so its click can arrive.
  if (!pressed) pressed = events::HandlerInHierarchy(hit, EventKind::PointerClick);
  press.pressed = pressed;
  press.dragTarget = events::HandlerInHierarchy(hit, EventKind::Drag);
  S().presses[pointer] = press;
}

void PointerMove(Vector2 point, int pointer) {
  auto it = S().presses.find(pointer);
  if (it == S().presses.end()) return;
  Press press = it->second;  // handlers below may change the table
  if (point == press.lastPosition) return;
  it->second.lastPosition = point;
  if (!press.dragging) {
    if (press.dragTarget.get() && Distance(point, press.pressPosition) >= S().threshold) BeginDrag(pointer, point);
  } else if (SceneObject* target = press.dragTarget.get()) {
    PointerEventData data = DataFor(press, point, pointer);
    events::Execute(target, EventKind::Drag, data);
  }
}

void PointerUp(Vector2 point, int pointer) { Release(pointer, point, true); }

void Click(Vector2 point, int pointer) {
  PointerDown(point, pointer);
  PointerUp(point, pointer);
}

void Scroll(Vector2 point, Vector2 steps) {
  if (steps == Vector2{}) return;
  PointerEventData data;
  data.position = data.pressPosition = point;
  data.scrollDelta = steps;
  events::ExecuteHierarchy(TopHit(point), EventKind::Scroll, data);
}

void ReleaseAll() {
  while (!S().presses.empty()) {
    auto it = S().presses.begin();
    Release(it->first, it->second.lastPosition, false);
  }
}

}  // namespace engine::ui::input
