#pragma once
// One-call helpers the game scripts use to place and arrange scene nodes and layout nodes. Every
// function takes the node first. Functions that need a layout node (a SceneObject with a
// LayoutNode) throw std::invalid_argument for a plain node; so do a null node, a child path
// that finds nothing and SetMaxSiblingIndex on a node without a parent. Nothing is caught here.
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"

class TransformUtils {
 public:
  TransformUtils() = delete;

  // A copy of the layout node with its children and components, placed right after it under the
  // same parent with its scale, size delta and anchored position. A null name keeps the engine's
  // name for a copy ("<name>(Clone)").
  static engine::SceneObject* Clone(engine::SceneObject* node, const char* name = nullptr);

  // The component of type T on the node at `path` below `node` ("a/b/c"), or on `node` itself when
  // the path is null; null when that node has no such component.
  template <class T>
  static T* FindComponent(engine::SceneObject* node, const char* path = nullptr) {
    return FindNode(node, path)->template GetComponent<T>();
  }
  // The same by registered type name ("Text", "Image", ...), for callers that name types at run time.
  static engine::Component* FindComponent(engine::SceneObject* node, const char* path, std::string_view typeName) {
    return FindNode(node, path)->GetComponent(typeName);
  }
  // The node a child path leads to (`node` itself for a null path); throws when it finds nothing.
  static engine::SceneObject* FindNode(engine::SceneObject* node, const char* path);

  static void SetActive(engine::SceneObject* node, bool active);
  static bool GetActive(engine::SceneObject* node);

  static void SetLocalPosition(engine::SceneObject* node, engine::Vector3 v);
  static void SetLocalPosition(engine::SceneObject* node, float x, float y, float z);
  static void SetLocalPositionX(engine::SceneObject* node, float x);
  static void SetLocalPositionY(engine::SceneObject* node, float y);
  static void SetLocalPositionZ(engine::SceneObject* node, float z);

  static void SetPosition(engine::SceneObject* node, engine::Vector3 v);
  static void SetPosition(engine::SceneObject* node, float x, float y, float z);
  static void SetPositionX(engine::SceneObject* node, float x);
  static void SetPositionY(engine::SceneObject* node, float y);
  static void SetPositionZ(engine::SceneObject* node, float z);

  static void SetLocalScale(engine::SceneObject* node, engine::Vector3 v);
  static void SetLocalScale(engine::SceneObject* node, float x, float y, float z);
  static void SetLocalScaleX(engine::SceneObject* node, float x);
  static void SetLocalScaleY(engine::SceneObject* node, float y);
  static void SetLocalScaleZ(engine::SceneObject* node, float z);

  // The graphic's alpha; red, green and blue stay.
  static void SetAlpha(engine::ui::Graphic* graphic, float alpha);

  static void SetAnchoredPosition(engine::SceneObject* node, engine::Vector2 v);
  static void SetAnchoredPosition(engine::SceneObject* node, float x, float y);
  static void SetAnchoredPositionX(engine::SceneObject* node, float x);
  static void SetAnchoredPositionY(engine::SceneObject* node, float y);
  static engine::Vector2 GetAnchoredPosition(engine::SceneObject* node);
  static void SetAnchoredMin(engine::SceneObject* node, float x, float y);
  static void SetAnchoredMax(engine::SceneObject* node, float x, float y);
  static void SetPivot(engine::SceneObject* node, float x, float y);
  static void SetSizeDelta(engine::SceneObject* node, engine::Vector2 v);
  static void SetSizeDelta(engine::SceneObject* node, float x, float y);
  static void SetSizeDeltaX(engine::SceneObject* node, float x);
  static void SetSizeDeltaY(engine::SceneObject* node, float y);

  // Last among its siblings, so it is drawn in front of them.
  static void SetMaxSiblingIndex(engine::SceneObject* node);
  // Uniform scale (s, s, 1) that makes the layout node cover width x height, keeping its aspect
  // (it overflows in one direction when the aspects differ). A zero size delta component gives an
  // infinite factor in that direction, as the division does.
  static void ScaleTo(engine::SceneObject* node, float width, float height);
  // Stretches the layout node over its parent: scale 1, anchors (0, 0) to (1, 1), both offsets 0.
  static void LayoutExpand(engine::SceneObject* node);
  // Off and on again: components get their disable and enable notifications once more.
  static void Reactive(engine::SceneObject* node);

 private:
  static engine::SceneObject* Node(engine::SceneObject* node, const char* function);
  static engine::ui::LayoutNode* Layout(engine::SceneObject* node, const char* function);
};
