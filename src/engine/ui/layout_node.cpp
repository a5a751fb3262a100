/*
 * Turns anchors, pivot, size delta and anchored position into rectangles, and keeps the scene
 * transform in step with them. Place does the writing: it takes in a move made on the transform
 * since the last placement, then writes the pivot's position back. Getters that depend on position
 * sync first, and setters sync on both sides of the change. A node that carries the root canvas
 * takes its values from the screen instead. worldRect places the whole chain of ancestors before
 * it reads a world position.
 */
#include "engine/ui/layout_node.h"

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

namespace {
Vector2 Add(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
Vector2 Sub(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

}  // namespace

// With a screen height of 600, a rectangle at y 100 and 50 tall gets y 450.
Rect ToTopLeft(const Rect& r, float screenHeight) { return {r.x, screenHeight - r.y - r.height, r.width, r.height}; }

LayoutNode* RectOf(const SceneObject* object) { return object ? object->GetComponent<LayoutNode>() : nullptr; }

void LayoutNode::Configure(const nlohmann::json& s) {
  json::ReadVector2(s, "LayoutNode", "anchorMin", anchorMin_);
  json::ReadVector2(s, "LayoutNode", "anchorMax", anchorMax_);
  json::ReadVector2(s, "LayoutNode", "anchoredPosition", anchoredPosition_);
  json::ReadVector2(s, "LayoutNode", "sizeDelta", sizeDelta_);
  json::ReadVector2(s, "LayoutNode", "pivot", pivot_);
  // Offsets are defined by the other values, so they are applied on top of them.
  if (s.contains("offsetMin")) {
    Vector2 offset;
    json::ReadVector2(s, "LayoutNode", "offsetMin", offset);
    // The upper corner is worked out from the values read so far and held still while the lower
    // one moves.
    PlaceBetween(offset, Add(anchoredPosition_, Mul(sizeDelta_, Sub({1, 1}, pivot_))));
  }
  if (s.contains("offsetMax")) {
    Vector2 offset;
    json::ReadVector2(s, "LayoutNode", "offsetMax", offset);
    // Uses the lower corner that offsetMin may just have set, so both can be given: 10 and -10
    // with a pivot of 0.5 end as size delta -20 and anchored position 0.
    PlaceBetween(Sub(anchoredPosition_, Mul(sizeDelta_, pivot_)), offset);
  }
}

// Computed from the two corners directly (not by adding differences), so corners of 0 stay exactly 0.
void LayoutNode::PlaceBetween(Vector2 lower, Vector2 upper) {
  sizeDelta_ = Sub(upper, lower);
  anchoredPosition_ = Add(lower, Mul(sizeDelta_, pivot_));
}

LayoutNode* LayoutNode::parentRect() const {
  SceneObject* g = sceneObject();
  return g ? RectOf(g->parent()) : nullptr;
}

Rect LayoutNode::ParentLocalRect() {
  LayoutNode* p = parentRect();
  return p ? p->rect() : Rect{};
}

Canvas* LayoutNode::DrivingCanvas() const {
  auto* canvas = sceneObject() ? sceneObject()->GetComponent<Canvas>() : nullptr;
  return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

Rect LayoutNode::LocalRect(const Rect& parent, const Canvas* driving) const {
  Vector2 size;
  if (driving) {
    Vector2 screen = ScreenSize();
    float s = driving->scaleFactor();
    size = {screen.x / s, screen.y / s};
  } else {
    // Anchors 0 and 1 in a parent 800 wide with a size delta of -20 give 780. Equal anchors leave
    // just the size delta.
    size = Add(Mul(Sub(anchorMax_, anchorMin_), Vector2{parent.width, parent.height}), sizeDelta_);
  }
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Asks the parent for its rectangle, which asks its own parent in turn; no transform is written.
Rect LayoutNode::rect() { return LocalRect(ParentLocalRect(), DrivingCanvas()); }

Vector2 LayoutNode::AnchorReference(const Rect& parent) const {
  auto along = [](float lo, float hi, float pivot) { return lo + (hi - lo) * pivot; };
  // The parent rectangle is relative to the parent's pivot, so the result is in the same space as
  // localPosition. For a parent at x -400 and 800 wide, anchors 0.25 and 0.75 with pivot 0 give
  // -200.
  return {parent.x + parent.width * along(anchorMin_.x, anchorMax_.x, pivot_.x),
          parent.y + parent.height * along(anchorMin_.y, anchorMax_.y, pivot_.y)};
}

void LayoutNode::Sync() { Place(ParentLocalRect(), DrivingCanvas()); }

void LayoutNode::Place(const Rect& parent, const Canvas* driving) {
  SceneObject* g = sceneObject();
  if (!g) return;
  Transform& t = g->transform();
  if (driving) {
    // The canvas covers the screen; its scale factor turns canvas units into pixels.
    float s = driving->scaleFactor();
    Vector2 screen = ScreenSize();
    // Replaces whatever was configured or set on this node. A 1920 by 1080 screen at scale 2 gives
    // a size of 960 by 540, centred at (960, 540).
    anchorMin_ = anchorMax_ = {0, 0};
    pivot_ = {0.5f, 0.5f};
    sizeDelta_ = {screen.x / s, screen.y / s};
    anchoredPosition_ = {};
    t.localScale = {s, s, t.localScale.z};
    g->SetPosition({screen.x / 2, screen.y / 2, g->position().z});
    // Keeps the position written here from being taken as an outside move if the canvas later
    // stops driving this node.
    written_ = false;
    return;
  }
  SceneObject* parentObject = g->parent();
  ObjectId parentId = parentObject ? parentObject->id() : ObjectId{};
  Vector2 local{t.localPosition.x, t.localPosition.y};
  Vector2 reference = AnchorReference(parent);
  // Under the same parent the move is added: written at 30, found at 35, anchored 10 becomes 15.
  // Under a new parent the old difference means nothing, so the position is measured from the new
  // reference point.
  if (written_ && !(local == writtenLocal_)) {
    // Someone moved the transform itself (a script, SetParent keeping the world position).
    anchoredPosition_ = parentId == writtenParent_ ? Add(anchoredPosition_, Sub(local, writtenLocal_)) : Sub(local, reference);
  }
  Vector2 placed = Add(reference, anchoredPosition_);
  t.localPosition.x = placed.x;
  t.localPosition.y = placed.y;
  writtenLocal_ = placed;
  writtenParent_ = parentId;
  written_ = true;
}

Vector2 LayoutNode::anchoredPosition() {
  Sync();
  return anchoredPosition_;
}

Vector2 LayoutNode::offsetMin() {
  Sync();
  return Sub(anchoredPosition_, Mul(sizeDelta_, pivot_));
}

Vector2 LayoutNode::offsetMax() {
  Sync();
  return Add(anchoredPosition_, Mul(sizeDelta_, Sub({1, 1}, pivot_)));
}

void LayoutNode::SetAnchoredPosition(Vector2 p) {
  // Takes in a pending outside move before the value is replaced; otherwise the second Sync would
  // add that move to p.
  Sync();
  anchoredPosition_ = p;
  Sync();
}

void LayoutNode::SetAnchorMin(Vector2 a) {
  Sync();
  anchorMin_ = a;
  Sync();
}

void LayoutNode::SetAnchorMax(Vector2 a) {
  Sync();
  anchorMax_ = a;
  Sync();
}

void LayoutNode::SetPivot(Vector2 p) {
  Sync();
  pivot_ = p;
  Sync();
}

void LayoutNode::SetSizeDelta(Vector2 s) {
  Sync();
  sizeDelta_ = s;
  Sync();
}

void LayoutNode::SetOffsetMin(Vector2 o) {
  // offsetMax() has already synced, so the corner that stays put is current.
  Vector2 upper = offsetMax();
  PlaceBetween(o, upper);
  Sync();
}

void LayoutNode::SetOffsetMax(Vector2 o) {
  Vector2 lower = offsetMin();
  PlaceBetween(lower, o);
  Sync();
}

Rect LayoutNode::worldRect() {
  SceneObject* g = sceneObject();
  if (!g) return {};
  // World positions compose the local positions of every ancestor, so those are brought up to date
  // first, top down, each from its parent's rectangle of the same pass.
  std::vector<LayoutNode*> chain;
  for (SceneObject* at = g; at; at = at->parent())
    if (auto* rt = RectOf(at)) chain.push_back(rt);
  Rect parentRect;
  const LayoutNode* above = nullptr;
  bool canvasAbove = false;
  Rect local;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    LayoutNode* rt = *it;
    // A plain object in between breaks the link and gives an empty parent rectangle, the same as
    // ParentLocalRect does.
    Rect parent = above && above->sceneObject() == rt->sceneObject()->parent() ? parentRect : Rect{};
    const Canvas* driving = nullptr;
    // Only the topmost canvas in the chain can drive; those below it are placed like ordinary
    // nodes.
    if (!canvasAbove)
      if (auto* canvas = rt->sceneObject()->GetComponent<Canvas>()) {
        canvasAbove = true;
        if (canvas->isRootCanvas()) driving = canvas;
      }
    rt->Place(parent, driving);
    local = rt->LocalRect(parent, driving);
    parentRect = local;
    above = rt;
  }
  Vector3 pivotAt = g->position();
  Vector3 scale = g->lossyScale();
  // The object's position is the pivot's place on screen and local is relative to that pivot, so
  // scaling and adding is enough: pivot 960, scale 2, local x -50 and width 100 give x 860 and
  // width 200.
  Rect r{pivotAt.x + scale.x * local.x, pivotAt.y + scale.y * local.y, scale.x * local.width, scale.y * local.height};
  // A negative scale or size flips the rectangle; x 100 with width -40 becomes x 60 with width 40,
  // as Contains needs.
  if (r.width < 0) {
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
  return r;
}

}  // namespace engine::ui
