#include "engine/ui/scroll_view.h"

#include <cmath>
#include <string>

#include "engine/time.h"
#include "engine/ui/json_read.h"
#include "engine/ui/layout_node.h"

namespace engine::ui {

namespace {
// Where a scene usually puts the content when it does not name it.
constexpr const char* kDefaultContentPaths[] = {"Viewport/Content", "Content"};
// Remaining distance (in pixels) below which elastic content snaps into place.
constexpr float kSnapDistance = 0.05f;
// Rectangles come out of float sums; closer than this (in pixels) is in place.
constexpr float kInPlace = 1e-3f;

// How far content along one axis must move to cover the viewport. Content shorter than the
// viewport counts as viewport-long, grown around its pivot, so it rests where the pivot says.
float AxisOffset(float contentMin, float contentSize, float viewMin, float viewSize, float pivot) {
  float excess = viewSize - contentSize;
  if (excess > 0) {
    contentMin -= excess * pivot;
    contentSize = viewSize;
  }
  if (contentMin > viewMin + kInPlace) return viewMin - contentMin;
  float gap = (viewMin + viewSize) - (contentMin + contentSize);
  return gap > kInPlace ? gap : 0;
}

// Drag resistance past an edge: the content follows less the further it is pulled, and never
// more than half the viewport.
float Resisted(float overshoot, float viewSize) {
  if (viewSize <= 0) return 0;
  return overshoot / (1 + 2 * std::fabs(overshoot) / viewSize);
}

float SafeDivide(float v, float by) { return by != 0 ? v / by : 0; }
}  // namespace

void ScrollView::Configure(const nlohmann::json& s) {
  std::string path;
  json::ReadString(s, "ScrollView", "content", path);
  if (!path.empty()) content_.SetPath(path);
  path.clear();
  json::ReadString(s, "ScrollView", "viewport", path);
  if (!path.empty()) viewport_.SetPath(path);
  json::ReadBool(s, "ScrollView", "horizontal", horizontal);
  json::ReadBool(s, "ScrollView", "vertical", vertical);
  json::ReadFloat(s, "ScrollView", "elasticity", elasticity);
  json::ReadFloat(s, "ScrollView", "scrollSensitivity", scrollSensitivity);
  json::ReadChoice<Movement>(s, "ScrollView", "movement", {{"clamped", Movement::Clamped}, {"elastic", Movement::Elastic}}, movement);
}

LayoutNode* ScrollView::content() const {
  SceneObject* g = sceneObject();
  if (LayoutNode* c = content_.Get(g)) return c;
  if (content_.hasPath() || !g) return nullptr;
  for (const char* p : kDefaultContentPaths)
    if (LayoutNode* c = RectOf(g->FindChild(p))) return c;
  return nullptr;
}

void ScrollView::SetContent(LayoutNode* c) { content_.Set(sceneObject(), c); }

LayoutNode* ScrollView::viewport() const {
  if (LayoutNode* v = viewport_.Get(sceneObject())) return v;
  return RectOf(sceneObject());
}

void ScrollView::SetViewport(LayoutNode* v) { viewport_.Set(sceneObject(), v); }

Vector2 ScrollView::ParentScale() const {
  LayoutNode* c = content();
  SceneObject* parent = c ? c->sceneObject()->parent() : nullptr;
  if (!parent) return {1, 1};
  Vector3 s = parent->lossyScale();
  return {s.x, s.y};
}

Vector2 ScrollView::BoundsOffset() const {
  LayoutNode* c = content();
  LayoutNode* v = viewport();
  if (!c || !v) return {};
  Rect cr = c->worldRect();
  Rect vr = v->worldRect();
  Vector2 scale = ParentScale();
  Vector2 offset;
  if (horizontal) offset.x = SafeDivide(AxisOffset(cr.x, cr.width, vr.x, vr.width, c->pivot().x), scale.x);
  if (vertical) offset.y = SafeDivide(AxisOffset(cr.y, cr.height, vr.y, vr.height, c->pivot().y), scale.y);
  return offset;
}

namespace {
// The part of the content's length that does not fit the viewport; 0 when it all fits.
float ScrollRange(float contentSize, float viewSize) { return contentSize - viewSize > kInPlace ? contentSize - viewSize : 0; }
float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
}  // namespace

Vector2 ScrollView::ScrollPosition() const {
  LayoutNode* c = content();
  LayoutNode* v = viewport();
  if (!c || !v) return {};
  Rect cr = c->worldRect();
  Rect vr = v->worldRect();
  float rangeX = ScrollRange(cr.width, vr.width), rangeY = ScrollRange(cr.height, vr.height);
  // Rectangles have y up: the start of the vertical range is the top.
  return {rangeX > 0 ? Clamp01((vr.xMin() - cr.xMin()) / rangeX) : 0, rangeY > 0 ? Clamp01((cr.yMax() - vr.yMax()) / rangeY) : 0};
}

void ScrollView::ScrollTo(Vector2 position) {
  LayoutNode* c = content();
  LayoutNode* v = viewport();
  if (!c || !v) return;
  Rect cr = c->worldRect();
  Rect vr = v->worldRect();
  Vector2 scale = ParentScale();
  Vector2 at = c->anchoredPosition();
  float targetX = vr.xMin() - Clamp01(position.x) * ScrollRange(cr.width, vr.width);
  float targetTop = vr.yMax() + Clamp01(position.y) * ScrollRange(cr.height, vr.height);
  MoveContent({at.x + SafeDivide(targetX - cr.xMin(), scale.x), at.y + SafeDivide(targetTop - cr.yMax(), scale.y)}, false);
}

void ScrollView::MoveContent(Vector2 position, bool fromDrag) {
  LayoutNode* c = content();
  if (!c) return;
  Vector2 now = c->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  c->SetAnchoredPosition(position);
  Vector2 offset = BoundsOffset();
  if (offset == Vector2{}) return;
  if (fromDrag && movement == Movement::Elastic) {
    // Back inside, then out again by the resisted overshoot.
    Vector2 view{};
    if (LayoutNode* v = viewport()) {
      Rect vr = v->worldRect();
      Vector2 scale = ParentScale();
      view = {SafeDivide(vr.width, scale.x), SafeDivide(vr.height, scale.y)};
    }
    position.x += offset.x + Resisted(-offset.x, view.x);
    position.y += offset.y + Resisted(-offset.y, view.y);
  } else {
    position.x += offset.x;
    position.y += offset.y;
  }
  c->SetAnchoredPosition(position);
}

void ScrollView::OnBeginDrag(PointerEventData& data) {
  LayoutNode* c = content();
  if (data.button != 0 || !c) return;
  dragging_ = true;
  pointerStart_ = data.position;
  contentStart_ = c->anchoredPosition();
}

void ScrollView::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != 0) return;
  Vector2 scale = ParentScale();
  Vector2 moved{SafeDivide(data.position.x - pointerStart_.x, scale.x), SafeDivide(data.position.y - pointerStart_.y, scale.y)};
  MoveContent({contentStart_.x + moved.x, contentStart_.y + moved.y}, true);
}

void ScrollView::OnEndDrag(PointerEventData& data) {
  if (data.button != 0) return;
  dragging_ = false;
}

void ScrollView::ScrollBy(Vector2 steps) {
  LayoutNode* c = content();
  if (!c) return;
  // A wheel turned away from the player shows what is above: the content goes down.
  Vector2 delta{-steps.x, -steps.y};
  if (vertical && !horizontal && std::fabs(steps.x) > std::fabs(steps.y)) delta.y = steps.x;
  if (horizontal && !vertical && std::fabs(steps.y) > std::fabs(steps.x)) delta.x = steps.y;
  Vector2 scale = ParentScale();
  Vector2 at = c->anchoredPosition();
  // The wheel moves in steps; it never pulls past the edge, elastic or not.
  MoveContent({at.x + SafeDivide(delta.x * scrollSensitivity, scale.x), at.y + SafeDivide(delta.y * scrollSensitivity, scale.y)}, false);
}

void ScrollView::OnScroll(PointerEventData& data) { ScrollBy(data.scrollDelta); }

void ScrollView::Update() {
  LayoutNode* c = content();
  if (!c || dragging_) return;
  Vector2 offset = BoundsOffset();
  if (offset == Vector2{}) return;
  Vector2 at = c->anchoredPosition();
  if (movement == Movement::Clamped || elasticity <= 0) {
    c->SetAnchoredPosition({at.x + offset.x, at.y + offset.y});
    return;
  }
  // Eases back: about 98 % of the way within `elasticity` seconds, whatever the frame rate.
  float share = 1 - std::exp(-4 * Time::unscaledDeltaTime() / elasticity);
  Vector2 step{offset.x * share, offset.y * share};
  if (std::fabs(offset.x - step.x) < kSnapDistance) step.x = offset.x;
  if (std::fabs(offset.y - step.y) < kSnapDistance) step.y = offset.y;
  c->SetAnchoredPosition({at.x + step.x, at.y + step.y});
}

}  // namespace engine::ui
