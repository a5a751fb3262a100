/*
 * Extends the script classes of the core table with what is needed to build a scene: children,
 * copies, transforms and layout. Wrappers check their receiver through Object or Node, then
 * forward to the scene object or its layout node. A script usually starts from a SceneObject,
 * takes its layoutNode and sets anchors, pivot and sizes there. The core bindings are included
 * because they declare the SceneObject and Component handles used here.
 */
#pragma once
// Binding table: the scene tree as games build it (children, copies, transforms, layout nodes).
// How to add a member: core.bindings.h.
#include <string>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui/layout_node.h"
#include "script/binding.h"
#include "script/bindings/core.bindings.h"

// Only LayoutNode is declared here; the other handle types come from core.bindings.h.
GAMEHOST_SCRIPT_HANDLE(engine::ui::LayoutNode, "LayoutNode");

namespace script_bindings::scene {
using namespace script::binding;
using script::Required;
using G = engine::SceneObject*;
using L = engine::ui::LayoutNode*;

// Applied to receivers and to the source of a copy, not to parents, since a null parent has a
// meaning of its own.
inline G Object(G g) { return Required(g, "the scene object"); }
inline L Node(L n) { return Required(n, "the layout node"); }

// Bound as a second SceneObject.Create beside the one-argument form in the core table. The parent
// goes on unchecked because null asks for a root object.
inline G CreateChild(const std::string& name, G parent) { return engine::SceneObject::Create(name, parent); }
inline bool GetActiveInHierarchy(G g) { return Object(g)->activeInHierarchy(); }
// The engine's count is a size_t; the cast gives scripts a signed 32-bit number, the same type
// that GetChild takes as its index.
inline int32_t ChildCount(G g) { return static_cast<int32_t>(Object(g)->children().size()); }
// Valid indexes run from 0 to childCount - 1. The reference avoids copying the list and is used
// only within this call.
inline G GetChild(G g, int32_t index) {
  const auto& children = Object(g)->children();
  // The negative test comes first, so the cast to size_t sees only values it can hold. With three
  // children, 2 passes and 3 throws with "child index 3 is out of range (3 children)". An empty
  // list refuses every index.
  if (index < 0 || static_cast<size_t>(index) >= children.size())
    throw std::invalid_argument("child index " + std::to_string(index) + " is out of range (" + std::to_string(children.size()) + " children)");
  return children[static_cast<size_t>(index)];
}
inline G FindChild(G g, const std::string& path) { return Object(g)->FindChild(path); }
// Becomes SceneObject.SetParent with an explicit flag, next to the core table's parent property,
// whose setter passes no flag and so leaves that choice to the engine's default.
inline void SetParentKeeping(G g, G parent, bool worldPositionStays) { Object(g)->SetParent(parent, worldPositionStays); }
inline int32_t GetSiblingIndex(G g) { return Object(g)->siblingIndex(); }
inline void SetSiblingIndex(G g, int32_t index) { Object(g)->SetSiblingIndex(index); }
// Only the source is required; a null parent puts the copy at the root.
inline G Instantiate(G source, G parent) { return engine::SceneObject::Instantiate(Object(source), parent); }
inline void KeepAcrossScenes(G g) { engine::SceneObject::KeepAcrossScenes(Object(g)); }

// Local values are read from and written to the transform's fields directly, while the world
// position goes through the object's own methods.
inline engine::Vector3 GetLocalPosition(G g) { return Object(g)->transform().localPosition; }
inline void SetLocalPosition(G g, engine::Vector3 v) { Object(g)->transform().localPosition = v; }
inline engine::Vector3 GetPosition(G g) { return Object(g)->position(); }
// The value is in world space, so under a moved parent it differs from localPosition: with an
// unscaled, unrotated parent at x = 10, setting world x to 12 corresponds to a local x of 2.
inline void SetPosition(G g, engine::Vector3 v) { Object(g)->SetPosition(v); }
inline engine::Vector3 GetLocalScale(G g) { return Object(g)->transform().localScale; }
inline void SetLocalScale(G g, engine::Vector3 v) { Object(g)->transform().localScale = v; }
// The object itself must exist, but the result may be null for one without a layout node. Scripts
// have to test it before using any LayoutNode member.
inline L LayoutOf(G g) { return engine::ui::RectOf(Object(g)); }

// Position, anchors, pivot, size delta and offsets all describe one rectangle, so setting one can
// change what another returns. Along x, with a parent 200 wide and anchors at 0.25 and 0.75, the
// anchors span 100; a sizeDelta of 20 makes the rectangle 120 wide.
inline engine::Vector2 GetAnchoredPosition(L n) { return Node(n)->anchoredPosition(); }
inline void SetAnchoredPosition(L n, engine::Vector2 v) { Node(n)->SetAnchoredPosition(v); }
inline engine::Vector2 GetAnchorMin(L n) { return Node(n)->anchorMin(); }
inline void SetAnchorMin(L n, engine::Vector2 v) { Node(n)->SetAnchorMin(v); }
inline engine::Vector2 GetAnchorMax(L n) { return Node(n)->anchorMax(); }
inline void SetAnchorMax(L n, engine::Vector2 v) { Node(n)->SetAnchorMax(v); }
inline engine::Vector2 GetPivot(L n) { return Node(n)->pivot(); }
inline void SetPivot(L n, engine::Vector2 v) { Node(n)->SetPivot(v); }
inline engine::Vector2 GetSizeDelta(L n) { return Node(n)->sizeDelta(); }
inline void SetSizeDelta(L n, engine::Vector2 v) { Node(n)->SetSizeDelta(v); }
// The two offsets fix the corners, and their difference is the size delta: offsets of -10 and 10
// on an axis give a sizeDelta of 20 there.
inline engine::Vector2 GetOffsetMin(L n) { return Node(n)->offsetMin(); }
inline void SetOffsetMin(L n, engine::Vector2 v) { Node(n)->SetOffsetMin(v); }
inline engine::Vector2 GetOffsetMax(L n) { return Node(n)->offsetMax(); }
inline void SetOffsetMax(L n, engine::Vector2 v) { Node(n)->SetOffsetMax(v); }
// Takes only width and height from the local rectangle, leaving out its position and any scale.
inline engine::Vector2 GetSize(L n) {
  engine::ui::Rect r = Node(n)->rect();
  return {r.width, r.height};
}
// From here on the wrappers use worldRect, in screen pixels with y up, instead of the local rect.
inline engine::Vector2 GetScreenCenter(L n) { return Node(n)->worldRect().center(); }
// Differs from GetSize once a scale applies: a node 100 by 50 shown at scale 2 reports 200 by 100
// here and still 100 by 50 there.
inline engine::Vector2 GetScreenSize(L n) {
  engine::ui::Rect r = Node(n)->worldRect();
  return {r.width, r.height};
}
// The point must be in the same space as worldRect. One measured from the top of the screen needs
// its y flipped first.
inline bool ContainsScreenPoint(L n, engine::Vector2 p) { return Node(n)->worldRect().Contains(p); }

// Entries may add members to SceneObject although its Handle entry stands in the core table,
// because members are tied to a class by name. An InstanceProperty with only a getter, such as
// childCount or size, is read-only for scripts. Instantiate and KeepAcrossScenes are Static, so
// scripts pass the object as an argument instead of calling the method on it.
inline constexpr auto table = std::make_tuple(
    Handle<engine::ui::LayoutNode>{"Component",
                                      "A layout node: a rectangle placed inside its parent's by two anchors (fractions of the parent), "
                                      "a size delta, a pivot and an anchored position. Screen units are pixels, y up.",
                                      "LayoutNode"},
    Static<&CreateChild>{"SceneObject", "Create", "name, parent?", "A new object under a parent (a root object when the parent is null).\nname: the object's name\nparent: the parent; null for a root object\nreturns: the new object"},
    InstanceProperty<&GetActiveInHierarchy>{"SceneObject", "activeInHierarchy", "Whether the object and all its parents are on."},
    InstanceProperty<&ChildCount>{"SceneObject", "childCount", "The number of children."},
    Instance<&GetChild>{"SceneObject", "GetChild", "index", "The child at this sibling index (0 first, drawn first).\nindex: the sibling index; out of range fails with an ArgumentException\nreturns: the child"},
    Instance<&FindChild>{"SceneObject", "FindChild", "path", "A descendant by a path of names separated by \"/\", or null.\npath: names separated by \"/\", from this object down\nreturns: the descendant, or null"},
    Instance<&SetParentKeeping>{"SceneObject", "SetParent", "parent?, worldPositionStays",
                                "Reparents; with worldPositionStays the world position and scale are kept.\nparent: the new parent; null makes it a root object\nworldPositionStays: whether the world position and scale are kept"},
    InstanceProperty<&GetSiblingIndex, &SetSiblingIndex>{"SceneObject", "siblingIndex",
                                                         "The place among the siblings (an index past the end puts it last)."},
    Static<&Instantiate>{"SceneObject", "Instantiate", "source, parent?",
                         "A copy of an object with its children and components, under a parent (a root when null); "
                         "script components are new objects of their class with the public field values copied.\nsource: the object copied\nparent: where the copy goes; null for a root object\nreturns: the copy"},
    Static<&KeepAcrossScenes>{"SceneObject", "KeepAcrossScenes", "obj", "Keeps a root object (and its tree) across scene loads.\nobj: the root object kept"},
    InstanceProperty<&GetLocalPosition, &SetLocalPosition>{"SceneObject", "localPosition", "Position relative to the parent."},
    InstanceProperty<&GetPosition, &SetPosition>{"SceneObject", "position", "World position."},
    InstanceProperty<&GetLocalScale, &SetLocalScale>{"SceneObject", "localScale", "Scale relative to the parent."},
    InstanceProperty<&LayoutOf>{"SceneObject", "layoutNode", "The object's layout node, or null for a plain node."},
    InstanceProperty<&GetAnchoredPosition, &SetAnchoredPosition>{"LayoutNode", "anchoredPosition",
                                                                 "Where the pivot sits relative to the anchors' reference point."},
    InstanceProperty<&GetAnchorMin, &SetAnchorMin>{"LayoutNode", "anchorMin", "Lower-left anchor, in fractions of the parent."},
    InstanceProperty<&GetAnchorMax, &SetAnchorMax>{"LayoutNode", "anchorMax", "Upper-right anchor, in fractions of the parent."},
    InstanceProperty<&GetPivot, &SetPivot>{"LayoutNode", "pivot", "The point of the rectangle that the anchored position places (0..1)."},
    InstanceProperty<&GetSizeDelta, &SetSizeDelta>{"LayoutNode", "sizeDelta", "How much larger the rectangle is than its anchors' span."},
    InstanceProperty<&GetOffsetMin, &SetOffsetMin>{"LayoutNode", "offsetMin", "Lower-left corner relative to the lower anchor."},
    InstanceProperty<&GetOffsetMax, &SetOffsetMax>{"LayoutNode", "offsetMax", "Upper-right corner relative to the upper anchor."},
    InstanceProperty<&GetSize>{"LayoutNode", "size", "The rectangle's own width and height (before scale)."},
    InstanceProperty<&GetScreenCenter>{"LayoutNode", "screenCenter", "The centre of the rectangle on screen (pixels, y up)."},
    InstanceProperty<&GetScreenSize>{"LayoutNode", "screenSize", "The rectangle's size on screen, scales applied."},
    Instance<&ContainsScreenPoint>{"LayoutNode", "ContainsScreenPoint", "point", "Whether a screen point lies inside the rectangle.\npoint: the screen point, in pixels, y up\nreturns: true when it lies inside"});

}  // namespace script_bindings::scene
