/*
 * Moves, scales, lays out, copies and orders scene nodes. Node arguments pass through Node, which
 * rejects null, or Layout, which also demands a layout node; both throw std::invalid_argument with
 * the name of the function. The single-axis setters read the current value, replace one component
 * and hand the result to the full setter. A layout node's place is held both in its transform and
 * in its anchored position, so the position setters sync the two around their reads and writes.
 */
#include "ui/transform_utils.h"

#include <algorithm>

namespace {
// World positions of layout nodes follow their rectangles; bring the chain up to date before a
// position is read or written.
void SyncLayoutChain(engine::SceneObject* node) {
  // The returned rectangle is dropped; the call is made for its effect on the chain.
  if (auto* rt = engine::ui::RectOf(node)) rt->worldRect();
}

// A move of the transform of a layout node becomes its anchored position at once.
void TakeInMove(engine::SceneObject* node) {
  if (auto* rt = engine::ui::RectOf(node)) rt->Sync();
}

std::string Where(const char* function) { return std::string("TransformUtils.") + function + ": "; }
}  // namespace

// Hands the node back so that the check can sit inside a longer expression.
engine::SceneObject* TransformUtils::Node(engine::SceneObject* node, const char* function) {
  if (!node) throw std::invalid_argument(Where(function) + "the node is null");
  return node;
}

engine::ui::LayoutNode* TransformUtils::Layout(engine::SceneObject* node, const char* function) {
  // Null is ruled out first, so the message below can read the node's name.
  auto* rt = engine::ui::RectOf(Node(node, function));
  if (!rt) throw std::invalid_argument(Where(function) + "\"" + node->name() + "\" is not a layout node");
  return rt;
}

engine::SceneObject* TransformUtils::Clone(engine::SceneObject* node, const char* name) {
  // Checked before anything is made, so a node without a layout throws and leaves no copy behind.
  engine::ui::LayoutNode* source = Layout(node, "Clone");
  // Made under the same parent, so the source's local values stay local: made outside it and moved
  // in, they would be taken as world values and shifted by the parent's offset (its depth, say).
  engine::SceneObject* copy = engine::SceneObject::Instantiate(node, node->parent());
  // A null name keeps whatever name Instantiate gave the copy.
  if (name) copy->SetName(name);
  engine::ui::LayoutNode* rt = engine::ui::RectOf(copy);
  // Size and anchored position are written from the source, so they match it whatever Instantiate
  // left in the copy.
  rt->SetSizeDelta(source->sizeDelta());
  rt->SetAnchoredPosition(source->anchoredPosition());
  // The copy comes directly after its source: a source at index 2 puts it at 3.
  copy->SetSiblingIndex(node->siblingIndex() + 1);
  return copy;
}

engine::SceneObject* TransformUtils::FindNode(engine::SceneObject* node, const char* path) {
  Node(node, "FindComponent");
  // A null path means the node itself. A path that finds nothing throws, so the caller never gets
  // null.
  if (!path) return node;
  engine::SceneObject* found = node->FindChild(path);
  if (!found)
    throw std::invalid_argument(Where("FindComponent") + "no child \"" + path + "\" below \"" + node->name() + "\"");
  return found;
}

void TransformUtils::SetActive(engine::SceneObject* node, bool active) {
  // Compares the node's own flag, not its parents' state, and leaves the node alone when nothing
  // would change.
  if (Node(node, "SetActive")->activeSelf() != active) node->SetActive(active);
}

bool TransformUtils::GetActive(engine::SceneObject* node) { return Node(node, "GetActive")->activeSelf(); }

// ---- local position ---------------------------------------------------------------------------

void TransformUtils::SetLocalPosition(engine::SceneObject* node, engine::Vector3 v) {
  SetLocalPosition(node, v.x, v.y, v.z);
}

void TransformUtils::SetLocalPosition(engine::SceneObject* node, float x, float y, float z) {
  Node(node, "SetLocalPosition");
  // Takes in an earlier move of the transform before this write replaces it.
  TakeInMove(node);
  node->transform().localPosition = {x, y, z};
  // Turns the new local position into the anchored position now, so code that reads the anchored
  // position next sees this move.
  TakeInMove(node);
}

void TransformUtils::SetLocalPositionX(engine::SceneObject* node, float x) {
  // SetLocalPosition checks again, but checking here makes the error name the function that was
  // called.
  Node(node, "SetLocalPositionX");
  // The other two axes are written back as read, so the sync must come before the read. From (10,
  // 20, 0), x = 5 then gives (5, 20, 0).
  TakeInMove(node);
  engine::Vector3 p = node->transform().localPosition;
  p.x = x;
  SetLocalPosition(node, p);
}

void TransformUtils::SetLocalPositionY(engine::SceneObject* node, float y) {
  Node(node, "SetLocalPositionY");
  TakeInMove(node);
  engine::Vector3 p = node->transform().localPosition;
  p.y = y;
  SetLocalPosition(node, p);
}

void TransformUtils::SetLocalPositionZ(engine::SceneObject* node, float z) {
  Node(node, "SetLocalPositionZ");
  TakeInMove(node);
  engine::Vector3 p = node->transform().localPosition;
  p.z = z;
  SetLocalPosition(node, p);
}

// ---- world position ---------------------------------------------------------------------------

void TransformUtils::SetPosition(engine::SceneObject* node, engine::Vector3 v) { SetPosition(node, v.x, v.y, v.z); }

void TransformUtils::SetPosition(engine::SceneObject* node, float x, float y, float z) {
  Node(node, "SetPosition");
  // The world position depends on the parents' layout too, so the chain is brought up to date
  // before the write.
  SyncLayoutChain(node);
  node->SetPosition({x, y, z});
  // Without this the layout node's anchored position would not yet reflect the move.
  TakeInMove(node);
}

void TransformUtils::SetPositionX(engine::SceneObject* node, float x) {
  Node(node, "SetPositionX");
  // A stale chain would give old y and z values here, and SetPosition would write them back as if
  // they were wanted.
  SyncLayoutChain(node);
  engine::Vector3 p = node->position();
  p.x = x;
  SetPosition(node, p);
}

void TransformUtils::SetPositionY(engine::SceneObject* node, float y) {
  Node(node, "SetPositionY");
  SyncLayoutChain(node);
  engine::Vector3 p = node->position();
  p.y = y;
  SetPosition(node, p);
}

void TransformUtils::SetPositionZ(engine::SceneObject* node, float z) {
  Node(node, "SetPositionZ");
  SyncLayoutChain(node);
  engine::Vector3 p = node->position();
  p.z = z;
  SetPosition(node, p);
}

// ---- scale ------------------------------------------------------------------------------------

void TransformUtils::SetLocalScale(engine::SceneObject* node, engine::Vector3 v) { SetLocalScale(node, v.x, v.y, v.z); }

void TransformUtils::SetLocalScale(engine::SceneObject* node, float x, float y, float z) {
  // Scale goes straight to the transform; unlike the position setters, this makes no layout sync.
  Node(node, "SetLocalScale")->transform().localScale = {x, y, z};
}

void TransformUtils::SetLocalScaleX(engine::SceneObject* node, float x) {
  // Works on a copy of the scale; the node changes only when SetLocalScale writes it back.
  engine::Vector3 s = Node(node, "SetLocalScaleX")->transform().localScale;
  s.x = x;
  SetLocalScale(node, s);
}

void TransformUtils::SetLocalScaleY(engine::SceneObject* node, float y) {
  engine::Vector3 s = Node(node, "SetLocalScaleY")->transform().localScale;
  s.y = y;
  SetLocalScale(node, s);
}

void TransformUtils::SetLocalScaleZ(engine::SceneObject* node, float z) {
  engine::Vector3 s = Node(node, "SetLocalScaleZ")->transform().localScale;
  s.z = z;
  SetLocalScale(node, s);
}

void TransformUtils::SetAlpha(engine::ui::Graphic* graphic, float alpha) {
  // A graphic is not a scene node, so its null check is made here and not by Node.
  if (!graphic) throw std::invalid_argument(Where("SetAlpha") + "the graphic is null");
  // Red, green and blue stay as they are, and alpha is stored as given, without clamping.
  graphic->color.a = alpha;
}

// ---- layout -----------------------------------------------------------------------------------

void TransformUtils::SetAnchoredPosition(engine::SceneObject* node, engine::Vector2 v) {
  SetAnchoredPosition(node, v.x, v.y);
}

void TransformUtils::SetAnchoredPosition(engine::SceneObject* node, float x, float y) {
  // A node without a layout is an error here, whereas SetLocalPosition and SetPosition accept it.
  Layout(node, "SetAnchoredPosition")->SetAnchoredPosition({x, y});
}

void TransformUtils::SetAnchoredPositionX(engine::SceneObject* node, float x) {
  engine::Vector2 p = Layout(node, "SetAnchoredPositionX")->anchoredPosition();
  // Only x changes: (30, -40) with x = 0 becomes (0, -40).
  p.x = x;
  SetAnchoredPosition(node, p);
}

void TransformUtils::SetAnchoredPositionY(engine::SceneObject* node, float y) {
  engine::Vector2 p = Layout(node, "SetAnchoredPositionY")->anchoredPosition();
  p.y = y;
  SetAnchoredPosition(node, p);
}

engine::Vector2 TransformUtils::GetAnchoredPosition(engine::SceneObject* node) {
  return Layout(node, "GetAnchoredPosition")->anchoredPosition();
}

void TransformUtils::SetAnchoredMin(engine::SceneObject* node, float x, float y) {
  // Sets one anchor corner only; its order relative to the other corner is not checked here.
  Layout(node, "SetAnchoredMin")->SetAnchorMin({x, y});
}

void TransformUtils::SetAnchoredMax(engine::SceneObject* node, float x, float y) {
  Layout(node, "SetAnchoredMax")->SetAnchorMax({x, y});
}

void TransformUtils::SetPivot(engine::SceneObject* node, float x, float y) { Layout(node, "SetPivot")->SetPivot({x, y}); }

void TransformUtils::SetSizeDelta(engine::SceneObject* node, engine::Vector2 v) { SetSizeDelta(node, v.x, v.y); }

void TransformUtils::SetSizeDelta(engine::SceneObject* node, float x, float y) {
  Layout(node, "SetSizeDelta")->SetSizeDelta({x, y});
}

void TransformUtils::SetSizeDeltaX(engine::SceneObject* node, float x) {
  engine::Vector2 s = Layout(node, "SetSizeDeltaX")->sizeDelta();
  s.x = x;
  SetSizeDelta(node, s);
}

void TransformUtils::SetSizeDeltaY(engine::SceneObject* node, float y) {
  engine::Vector2 s = Layout(node, "SetSizeDeltaY")->sizeDelta();
  s.y = y;
  SetSizeDelta(node, s);
}

// ---- arrangement ------------------------------------------------------------------------------

void TransformUtils::SetMaxSiblingIndex(engine::SceneObject* node) {
  engine::SceneObject* parent = Node(node, "SetMaxSiblingIndex")->parent();
  // The index comes from the parent's list of children, so a node without a parent is refused.
  if (!parent) throw std::invalid_argument(Where("SetMaxSiblingIndex") + "\"" + node->name() + "\" has no parent");
  node->SetSiblingIndex(static_cast<int>(parent->children().size()));
}

void TransformUtils::ScaleTo(engine::SceneObject* node, float width, float height) {
  engine::Vector2 size = Layout(node, "ScaleTo")->sizeDelta();
  // The larger ratio wins, so the node covers the whole target and may overshoot on one axis. A
  // 100 by 200 node scaled to 300 by 400 has ratios 3 and 2; s = 3 makes it appear 300 by 600. The
  // size delta itself stays unchanged.
  float s = std::max(width / size.x, height / size.y);
  SetLocalScale(node, s, s, 1);
}

void TransformUtils::LayoutExpand(engine::SceneObject* node) {
  engine::ui::LayoutNode* rt = Layout(node, "LayoutExpand");
  // Undoes any earlier scaling, such as ScaleTo's, which would otherwise leave the node larger or
  // smaller than its parent.
  SetLocalScale(node, 1, 1, 1);
  // Anchors on the parent's opposite corners together with zero offsets make the node's rectangle
  // match the parent's.
  rt->SetAnchorMax({1, 1});
  rt->SetAnchorMin({0, 0});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
}

void TransformUtils::Reactive(engine::SceneObject* node) {
  // Calls the node's own SetActive, not the helper above that skips unchanged states. An active
  // node goes off and on again; an inactive one ends up active as well.
  Node(node, "Reactive")->SetActive(false);
  node->SetActive(true);
}
