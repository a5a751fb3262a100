#pragma once
// Layout nodes. A SceneObject that carries a LayoutNode places a rectangle inside its parent's
// rectangle: the two anchors pick a sub-rectangle of the parent (in fractions of its size), the size
// delta grows that sub-rectangle, the pivot is the point of the rectangle that the anchored position
// moves away from the anchors' reference point.
//
// UI coordinates are pixels of the screen with y up from the bottom-left corner (what the scripts'
// positions mean). The renderer, which draws y-down, flips with ToTopLeft.
//
// The node's SceneObject transform stays meaningful: its local position is kept equal to the pivot's
// place in the parent rectangle, so world positions, SetParent(worldPositionStays) and scripts that
// move localPosition all agree with the rectangle. A move of localPosition done elsewhere is taken
// into the anchored position the next time the rectangle is read. Before the first placement the
// anchored position rules: a scene's "position" on a layout node is not used.
#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"

namespace engine::ui {

class Canvas;

struct Rect {
  float x = 0, y = 0;  // lower-left corner (y up)
  float width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// A rectangle in y-down pixels of a target `screenHeight` pixels tall (what SDL draws into).
Rect ToTopLeft(const Rect& r, float screenHeight);

class LayoutNode : public CloneableComponent<LayoutNode> {
 public:
  std::string_view typeName() const override { return "LayoutNode"; }
  // {"anchorMin":[x,y],"anchorMax":[x,y],"anchoredPosition":[x,y],"sizeDelta":[w,h],"pivot":[x,y],
  //  "offsetMin":[x,y],"offsetMax":[x,y]} (every key optional; offsets apply after the others).
  void Configure(const nlohmann::json& settings) override;

  Vector2 anchoredPosition();
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  // Lower-left and upper-right corners relative to the lower and upper anchor.
  Vector2 offsetMin();
  Vector2 offsetMax();

  void SetAnchoredPosition(Vector2 p);
  void SetAnchorMin(Vector2 a);
  void SetAnchorMax(Vector2 a);
  // Keeps the anchored position: the rectangle turns around the new pivot, as a designer expects.
  void SetPivot(Vector2 p);
  void SetSizeDelta(Vector2 s);
  void SetOffsetMin(Vector2 o);
  void SetOffsetMax(Vector2 o);

  // The rectangle in the node's own units, relative to its pivot (before any scale).
  Rect rect();
  // The rectangle on screen: parents' rectangles, positions and scales applied.
  Rect worldRect();

  // The parent's layout node, or null under a plain node or at the root.
  LayoutNode* parentRect() const;

  // Brings the SceneObject's local position up to date with the rectangle (and takes in a move of
  // localPosition made since); the getters above do it themselves.
  void Sync();

 private:
  Rect ParentLocalRect();
  Canvas* DrivingCanvas() const;
  Rect LocalRect(const Rect& parent, const Canvas* driving) const;
  void Place(const Rect& parent, const Canvas* driving);
  Vector2 AnchorReference(const Rect& parent) const;
  void PlaceBetween(Vector2 lower, Vector2 upper);

  Vector2 anchoredPosition_;
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  // What Sync last wrote into localPosition, and under which parent.
  Vector2 writtenLocal_;
  ObjectId writtenParent_;
  bool written_ = false;
};

// The layout node of an object (null for a plain node).
LayoutNode* RectOf(const SceneObject* object);

}  // namespace engine::ui
