#pragma once
// The UI event basics: which UI elements lie under a screen point, and delivery of one kind of
// pointer event to an element. A C++ component takes an event kind by deriving from its handler
// interface; a component that forwards to a script derives from PointerEventRouter instead, so it
// takes exactly the kinds its script class implements. What a window or a test reports (press,
// move, release, wheel) becomes these events in engine/ui/pointer_input.h.
#include <vector>

#include "engine/object.h"

namespace engine::ui {

struct PointerEventData {
  Vector2 position;       // screen point, y up
  Vector2 delta;          // movement since the last event (a drag begin: since the down)
  Vector2 pressPosition;  // where the pointer went down
  Vector2 scrollDelta;    // wheel steps: x to the right, y away from the player
  int button = 0;         // 0 left, 1 right, 2 middle
  int clickCount = 0;
  Ref<SceneObject> pointerPress;  // the object that took the down
  bool used = false;
};

enum class EventKind { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag, Scroll };

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& data) = 0;
};

// A component whose pointer events are not known from its type (one adaptor class stands in for
// many script classes) says itself which kinds it takes and delivers them.
class PointerEventRouter {
 public:
  virtual ~PointerEventRouter() = default;
  virtual bool handles(EventKind kind) const = 0;
  virtual void OnPointerEvent(EventKind kind, PointerEventData& data) = 0;
};

namespace events {

// Whether the component takes events of that kind: a router's own answer, else whether it derives
// from the kind's handler interface.
bool Handles(const Component* component, EventKind kind);

// Every active, hit-testable graphic whose rectangle holds the point, front to back (the last drawn
// first), over all canvases.
std::vector<SceneObject*> RaycastAll(Vector2 screenPoint);

// Calls every active handler of that kind on `target` itself (not its parents); true when there was
// at least one.
bool Execute(SceneObject* target, EventKind kind, PointerEventData& data);
// Delivers to the first object from `target` up through its parents that handles the kind; that
// object, or null.
SceneObject* ExecuteHierarchy(SceneObject* target, EventKind kind, PointerEventData& data);
// The first object from `target` upwards with a handler of that kind, without delivering.
SceneObject* HandlerInHierarchy(SceneObject* target, EventKind kind);

}  // namespace events
}  // namespace engine::ui
