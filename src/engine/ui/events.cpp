#include "engine/ui/events.h"

#include <algorithm>
#include <array>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui::events {

namespace {
// One press per pointer button: which object took the down, and where.
struct Press {
  Ref<GameObject> pressed;
  Vector2 position;
  bool down = false;
};
struct State {
  std::array<Press, 3> presses;
};
State& S() {
  static auto* s = new State;
  return *s;
}

bool Handles(const Component* c, EventKind kind) { return c->handles(kind); }

void Deliver(Component* c, EventKind kind, PointerEventData& data) { c->OnPointerEvent(kind, data); }

bool HasActiveHandler(const GameObject* g, EventKind kind) {
  for (auto& c : g->components())
    if (c->isActiveAndEnabled() && Handles(c.get(), kind)) return true;
  return false;
}

GameObject* TopHit(Vector2 point) {
  auto hits = RaycastAll(point);
  return hits.empty() ? nullptr : hits.front();
}

Press* PressFor(int button) {
  if (button < 0 || button >= static_cast<int>(S().presses.size())) return nullptr;
  return &S().presses[static_cast<size_t>(button)];
}
}  // namespace

std::vector<GameObject*> RaycastAll(Vector2 point) {
  std::vector<GameObject*> hits;
  for (Canvas* canvas : CanvasesInDrawOrder()) {
    ForEachInDrawOrder(canvas->gameObject(), [&](GameObject* g) {
      auto* graphic = g->GetComponent<Graphic>();
      if (!graphic || !graphic->raycastTarget || !graphic->isActiveAndEnabled()) return;
      RectTransform* rt = RectOf(g);
      if (rt && rt->worldRect().Contains(point)) hits.push_back(g);
    });
  }
  std::reverse(hits.begin(), hits.end());  // the last drawn is in front
  return hits;
}

bool Execute(GameObject* target, EventKind kind, PointerEventData& data) {
  if (!target) return false;
  // Handlers may add or remove components; deliver to those present now, while they live.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->components())
    if (c->isActiveAndEnabled() && Handles(c.get(), kind)) handlers.emplace_back(c.get());
  bool any = false;
  for (auto& ref : handlers)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled()) {
      Deliver(c, kind, data);
      any = true;
    }
  return any;
}

GameObject* HandlerInHierarchy(GameObject* target, EventKind kind) {
  for (GameObject* at = target; at; at = at->parent())
    if (HasActiveHandler(at, kind)) return at;
  return nullptr;
}

GameObject* ExecuteHierarchy(GameObject* target, EventKind kind, PointerEventData& data) {
  GameObject* handler = HandlerInHierarchy(target, kind);
  if (handler) Execute(handler, kind, data);
  return handler;
}

void PointerDown(Vector2 point, int button) {
  Press* press = PressFor(button);
  if (!press) return;
  PointerEventData data;
  data.position = data.pressPosition = point;
  data.button = button;
  GameObject* hit = TopHit(point);
  GameObject* pressed = ExecuteHierarchy(hit, EventKind::PointerDown, data);
  // An element that only takes clicks still owns the press, so its click can arrive.
  if (!pressed) pressed = HandlerInHierarchy(hit, EventKind::PointerClick);
  *press = {Ref<GameObject>(pressed), point, true};
}

void PointerUp(Vector2 point, int button) {
  Press* press = PressFor(button);
  if (!press || !press->down) return;
  PointerEventData data;
  data.position = point;
  data.pressPosition = press->position;
  data.delta = {point.x - press->position.x, point.y - press->position.y};
  data.button = button;
  data.pointerPress = press->pressed;
  GameObject* pressed = press->pressed.get();
  *press = {};
  if (!pressed) return;
  Execute(pressed, EventKind::PointerUp, data);
  // A click needs the release over the same element that took the press.
  if (HandlerInHierarchy(TopHit(point), EventKind::PointerClick) == pressed) {
    data.clickCount = 1;
    Execute(pressed, EventKind::PointerClick, data);
  }
}

void Click(Vector2 point, int button) {
  PointerDown(point, button);
  PointerUp(point, button);
}

}  // namespace engine::ui::events
