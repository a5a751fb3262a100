/*
 * Finds the objects under a point and delivers pointer events to their components. RaycastAll
 * lists the hits front to back; Execute delivers to one object, and ExecuteHierarchy to the
 * nearest object, from the target upwards, that has an active handler. Handles decides throughout
 * which components take part, so searching and delivering agree on who receives an event.
 */
#include "engine/ui/events.h"

#include <algorithm>

#include "engine/contain.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"

namespace engine::ui::events {

namespace {
template <class Handler>
bool Has(const Component* c) {
  // Handler interfaces are bases beside Component, not derived from it, so only a dynamic_cast on
  // the live object can find them.
  return dynamic_cast<const Handler*>(c) != nullptr;
}

template <class Handler, class Member>
void CallIfHandler(Component* c, Member member, PointerEventData& data) {
  if (auto* handler = dynamic_cast<Handler*>(c)) (handler->*member)(data);
}

// Only reached for kinds Handles reported, so the interface is there.
void DeliverToHandler(Component* c, EventKind kind, PointerEventData& data) {
  switch (kind) {
    case EventKind::PointerDown: return CallIfHandler<IPointerDownHandler>(c, &IPointerDownHandler::OnPointerDown, data);
    case EventKind::PointerUp: return CallIfHandler<IPointerUpHandler>(c, &IPointerUpHandler::OnPointerUp, data);
    case EventKind::PointerClick: return CallIfHandler<IPointerClickHandler>(c, &IPointerClickHandler::OnPointerClick, data);
    case EventKind::BeginDrag: return CallIfHandler<IBeginDragHandler>(c, &IBeginDragHandler::OnBeginDrag, data);
    case EventKind::Drag: return CallIfHandler<IDragHandler>(c, &IDragHandler::OnDrag, data);
    case EventKind::EndDrag: return CallIfHandler<IEndDragHandler>(c, &IEndDragHandler::OnEndDrag, data);
    case EventKind::Scroll: return CallIfHandler<IScrollHandler>(c, &IScrollHandler::OnScroll, data);
  }
}

// A handler that fails must not take the rest of the pointer event, or later events, with it.
void Deliver(Component* c, EventKind kind, PointerEventData& data) {
  Contain("Pointer event handler", c->typeName(), [&] {
    // The router is asked first, as in Handles, so a component that is a router and also
    // implements a handler interface gets the event once, through OnPointerEvent.
    if (auto* router = dynamic_cast<PointerEventRouter*>(c))
      router->OnPointerEvent(kind, data);
    else
      DeliverToHandler(c, kind, data);
  });
}

bool HasActiveHandler(const SceneObject* g, EventKind kind) {
  for (auto& c : g->components())
    if (c->isActiveAndEnabled() && Handles(c.get(), kind)) return true;
  return false;
}

}  // namespace

bool Handles(const Component* c, EventKind kind) {
  // A router's answer is final: interfaces it may also implement are not looked at.
  if (auto* router = dynamic_cast<const PointerEventRouter*>(c)) return router->handles(kind);
  switch (kind) {
    case EventKind::PointerDown: return Has<IPointerDownHandler>(c);
    case EventKind::PointerUp: return Has<IPointerUpHandler>(c);
    case EventKind::PointerClick: return Has<IPointerClickHandler>(c);
    case EventKind::BeginDrag: return Has<IBeginDragHandler>(c);
    case EventKind::Drag: return Has<IDragHandler>(c);
    case EventKind::EndDrag: return Has<IEndDragHandler>(c);
    case EventKind::Scroll: return Has<IScrollHandler>(c);
  }
  return false;
}

std::vector<SceneObject*> RaycastAll(Vector2 point) {
  std::vector<SceneObject*> hits;
  for (Canvas* canvas : CanvasesInDrawOrder()) {
    ForEachInDrawOrder(canvas->sceneObject(), [&](SceneObject* g, const ShownArea& shown) {
      auto* graphic = g->GetComponent<Graphic>();
      // Leaves out this object only; the walk still goes on to its children, which may be hit
      // themselves.
      if (!graphic || !graphic->raycastTarget || !graphic->isActiveAndEnabled()) return;
      LayoutNode* rt = RectOf(g);
      // Both tests are needed: a row scrolled out of its view may still have the point in its own
      // rectangle, but it isn't shown there and must not take the pointer.
      if (rt && rt->worldRect().Contains(point) && Shows(shown, point)) hits.push_back(g);
    });
  }
  std::reverse(hits.begin(), hits.end());  // the last drawn is in front
  return hits;
}

bool Execute(SceneObject* target, EventKind kind, PointerEventData& data) {
  if (!target) return false;
  // Handlers may add or remove components; deliver to those present now, while they live.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->components())
    if (c->isActiveAndEnabled() && Handles(c.get(), kind)) handlers.emplace_back(c.get());
  bool any = false;
  // Each handler is checked again just before its turn, because one called earlier may have
  // destroyed or disabled it. Components added meanwhile are not in the list and don't get this
  // event.
  for (auto& ref : handlers)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled()) {
      Deliver(c, kind, data);
      // Set once delivery was tried, so a handler that fails still counts.
      any = true;
    }
  return any;
}

SceneObject* HandlerInHierarchy(SceneObject* target, EventKind kind) {
  // Starts at the target itself. For a plain label inside a button, the label has no click handler
  // and the search climbs to the button's object.
  for (SceneObject* at = target; at; at = at->parent())
    if (HasActiveHandler(at, kind)) return at;
  return nullptr;
}

SceneObject* ExecuteHierarchy(SceneObject* target, EventKind kind, PointerEventData& data) {
  SceneObject* handler = HandlerInHierarchy(target, kind);
  // Only this one object gets the event; handlers further up are not called.
  if (handler) Execute(handler, kind, data);
  return handler;
}

}  // namespace engine::ui::events
