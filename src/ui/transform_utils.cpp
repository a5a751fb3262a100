/*
 * Places and arranges scene nodes through static helpers that keep no state of their own. Node
 * arguments pass through Node or Layout first, so a null or unsuitable node throws under the
 * public function's name before anything is written. Per-axis setters read the current vector,
 * swap one component and hand the result to the whole-vector setter. Position setters also sync
 * the layout around the write, because a layout node has a transform and an anchored position that
 * must agree.
 */
#include "ui/transform_utils.h"

#include <algorithm>

namespace {
// World positions of layout nodes follow their rectangles; bring the chain up to date before a
// position is read or written.
void SyncLayoutChain(engine::SceneObject* node) {
  // Called for its side effect, so the rectangle it returns is dropped; a plain node has no
  // LayoutNode and is left alone.
  if (auto* rt = engine::ui::RectOf(node)) rt->worldRect();
}

// A move of the transform of a layout node becomes its anchored position at once.
void TakeInMove(engine::SceneObject* node) {
  if (auto* rt = engine::ui::RectOf(node)) rt->Sync();
}

// Where("SetAlpha") gives "TransformUtils.SetAlpha: ", the prefix of the messages thrown below.
std::string Where(const char* function) { return std::string("TransformUtils.") + function + ": "; }

// `v` with one axis (&Vector::x, ::y or ::z) replaced: what every per-axis setter hands to the
// setter of the whole vector, so that one axis is set exactly as the whole vector is.
template <class Vector>
Vector WithAxis(Vector v, float Vector::*axis, float value) {
  // `v` is a copy, so the caller's vector stays as it was: {1, 2, 3} with &Vector3::y and 5
  // returns {1, 5, 3}.
  v.*axis = value;
  return v;
}

// The local position as a move would start from: a layout node's anchored position taken in first.
engine::Vector3 LocalPositionOf(engine::SceneObject* node) {
  TakeInMove(node);
  return node->transform().localPosition;
}

// The world position, with the layout chain above brought up to date first.
engine::Vector3 PositionOf(engine::SceneObject* node) {
  SyncLayoutChain(node);
  return node->position();
}
}  // namespace

// Returns its argument, so a caller can check and use the node in one expression.
engine::SceneObject* TransformUtils::Node(engine::SceneObject* node, const char* function) {
  if (!node) throw std::invalid_argument(Where(function) + "the node is null");
  return node;
}

// Node runs first, so name() in the second message is only reached with a non-null node.
engine::ui::LayoutNode* TransformUtils::Layout(engine::SceneObject* node, const char* function) {
  auto* rt = engine::ui::RectOf(Node(node, function));
  if (!rt) throw std::invalid_argument(Where(function) + "\"" + node->name() + "\" is not a layout node");
  return rt;
}

engine::SceneObject* TransformUtils::Clone(engine::SceneObject* node, const char* name) {
  // Fetched before the copy is made, so a plain node throws without leaving a stray copy in the
  // scene.
  engine::ui::LayoutNode* source = Layout(node, "Clone");
  // Made under the same parent, so the source's local values stay local: made outside it and moved
  // in, they would be taken as world values and shifted by the parent's offset (its depth, say).
  engine::SceneObject* copy = engine::SceneObject::Instantiate(node, node->parent());
  if (name) copy->SetName(name);
  // Not checked for null: the source has a LayoutNode, and the copy carries the same components.
  engine::ui::LayoutNode* rt = engine::ui::RectOf(copy);
  rt->SetSizeDelta(source->sizeDelta());
  rt->SetAnchoredPosition(source->anchoredPosition());
  // A source at index 2 puts its copy at 3, and the siblings that followed move up by one.
  copy->SetSiblingIndex(node->siblingIndex() + 1);
  return copy;
}

engine::SceneObject* TransformUtils::FindNode(engine::SceneObject* node, const char* path) {
  // Errors name FindComponent, the usual way in, even when FindNode is called directly.
  Node(node, "FindComponent");
  if (!path) return node;
  engine::SceneObject* found = node->FindChild(path);
  if (!found)
    throw std::invalid_argument(Where("FindComponent") + "no child \"" + path + "\" below \"" + node->name() + "\"");
  return found;
}

void TransformUtils::SetActive(engine::SceneObject* node, bool active) {
  // Nothing reaches the engine when the node's own flag already has the wanted value.
  if (Node(node, "SetActive")->activeSelf() != active) node->SetActive(active);
}

bool TransformUtils::GetActive(engine::SceneObject* node) { return Node(node, "GetActive")->activeSelf(); }

// ---- local position ---------------------------------------------------------------------------

void TransformUtils::SetLocalPosition(engine::SceneObject* node, engine::Vector3 v) {
  SetLocalPosition(node, v.x, v.y, v.z);
}

void TransformUtils::SetLocalPosition(engine::SceneObject* node, float x, float y, float z) {
  Node(node, "SetLocalPosition");
  // Settles the node before the write, so that the second call has only this move to take in. Both
  // calls do nothing for a plain node.
  TakeInMove(node);
  node->transform().localPosition = {x, y, z};
  TakeInMove(node);
}

void TransformUtils::SetLocalPositionX(engine::SceneObject* node, float x) {
  // The inner Node call fails first on null, so the message names this setter and not
  // SetLocalPosition. From (1, 2, 3), an x of 7 writes (7, 2, 3).
  SetLocalPosition(node, WithAxis(LocalPositionOf(Node(node, "SetLocalPositionX")), &engine::Vector3::x, x));
}

void TransformUtils::SetLocalPositionY(engine::SceneObject* node, float y) {
  SetLocalPosition(node, WithAxis(LocalPositionOf(Node(node, "SetLocalPositionY")), &engine::Vector3::y, y));
}

void TransformUtils::SetLocalPositionZ(engine::SceneObject* node, float z) {
  SetLocalPosition(node, WithAxis(LocalPositionOf(Node(node, "SetLocalPositionZ")), &engine::Vector3::z, z));
}

// ---- world position ---------------------------------------------------------------------------

void TransformUtils::SetPosition(engine::SceneObject* node, engine::Vector3 v) { SetPosition(node, v.x, v.y, v.z); }

void TransformUtils::SetPosition(engine::SceneObject* node, float x, float y, float z) {
  Node(node, "SetPosition");
  // The layout above must be current before a world position is written, or the node would be
  // placed against an outdated parent.
  SyncLayoutChain(node);
  node->SetPosition({x, y, z});
  // Without this the anchored position would lag behind the transform just moved.
  TakeInMove(node);
}

void TransformUtils::SetPositionX(engine::SceneObject* node, float x) {
  // y and z are written back as world values, read after the chain was synced.
  SetPosition(node, WithAxis(PositionOf(Node(node, "SetPositionX")), &engine::Vector3::x, x));
}

void TransformUtils::SetPositionY(engine::SceneObject* node, float y) {
  SetPosition(node, WithAxis(PositionOf(Node(node, "SetPositionY")), &engine::Vector3::y, y));
}

void TransformUtils::SetPositionZ(engine::SceneObject* node, float z) {
  SetPosition(node, WithAxis(PositionOf(Node(node, "SetPositionZ")), &engine::Vector3::z, z));
}

// ---- scale ------------------------------------------------------------------------------------

void TransformUtils::SetLocalScale(engine::SceneObject* node, engine::Vector3 v) { SetLocalScale(node, v.x, v.y, v.z); }

// Scale goes straight to the transform, with no layout sync, and works for plain nodes too.
void TransformUtils::SetLocalScale(engine::SceneObject* node, float x, float y, float z) {
  Node(node, "SetLocalScale")->transform().localScale = {x, y, z};
}

void TransformUtils::SetLocalScaleX(engine::SceneObject* node, float x) {
  SetLocalScale(node, WithAxis(Node(node, "SetLocalScaleX")->transform().localScale, &engine::Vector3::x, x));
}

void TransformUtils::SetLocalScaleY(engine::SceneObject* node, float y) {
  SetLocalScale(node, WithAxis(Node(node, "SetLocalScaleY")->transform().localScale, &engine::Vector3::y, y));
}

void TransformUtils::SetLocalScaleZ(engine::SceneObject* node, float z) {
  SetLocalScale(node, WithAxis(Node(node, "SetLocalScaleZ")->transform().localScale, &engine::Vector3::z, z));
}

void TransformUtils::SetAlpha(engine::ui::Graphic* graphic, float alpha) {
  // A graphic is not a node, so Node cannot check it. The alpha is stored as given, without
  // clamping.
  if (!graphic) throw std::invalid_argument(Where("SetAlpha") + "the graphic is null");
  graphic->color.a = alpha;
}

// ---- layout -----------------------------------------------------------------------------------

void TransformUtils::SetAnchoredPosition(engine::SceneObject* node, engine::Vector2 v) {
  SetAnchoredPosition(node, v.x, v.y);
}

void TransformUtils::SetAnchoredPosition(engine::SceneObject* node, float x, float y) {
  // Goes through the LayoutNode's own setter, so no TakeInMove is needed as it is after a
  // transform write.
  Layout(node, "SetAnchoredPosition")->SetAnchoredPosition({x, y});
}

void TransformUtils::SetAnchoredPositionX(engine::SceneObject* node, float x) {
  SetAnchoredPosition(node, WithAxis(Layout(node, "SetAnchoredPositionX")->anchoredPosition(), &engine::Vector2::x, x));
}

void TransformUtils::SetAnchoredPositionY(engine::SceneObject* node, float y) {
  SetAnchoredPosition(node, WithAxis(Layout(node, "SetAnchoredPositionY")->anchoredPosition(), &engine::Vector2::y, y));
}

engine::Vector2 TransformUtils::GetAnchoredPosition(engine::SceneObject* node) {
  return Layout(node, "GetAnchoredPosition")->anchoredPosition();
}

void TransformUtils::SetAnchoredMin(engine::SceneObject* node, float x, float y) {
  // Sets the anchor's lower corner, not the anchored position; it is not compared with the upper
  // corner here.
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
  // The height is read and written back unchanged: (100, 50) with an x of 80 becomes (80, 50).
  SetSizeDelta(node, WithAxis(Layout(node, "SetSizeDeltaX")->sizeDelta(), &engine::Vector2::x, x));
}

void TransformUtils::SetSizeDeltaY(engine::SceneObject* node, float y) {
  SetSizeDelta(node, WithAxis(Layout(node, "SetSizeDeltaY")->sizeDelta(), &engine::Vector2::y, y));
}

// ---- arrangement ------------------------------------------------------------------------------

void TransformUtils::SetMaxSiblingIndex(engine::SceneObject* node) {
  engine::SceneObject* parent = Node(node, "SetMaxSiblingIndex")->parent();
  if (!parent) throw std::invalid_argument(Where("SetMaxSiblingIndex") + "\"" + node->name() + "\" has no parent");
  // The count includes the node itself, so this is one past the last index: with 4 children it
  // asks for 4, and SetSiblingIndex has to accept that as last.
  node->SetSiblingIndex(static_cast<int>(parent->children().size()));
}

void TransformUtils::ScaleTo(engine::SceneObject* node, float width, float height) {
  engine::Vector2 size = Layout(node, "ScaleTo")->sizeDelta();
  // The larger factor covers both sides: a 100 x 50 node scaled to 200 x 200 has factors 2 and 4,
  // so s is 4 and the result is 400 x 200. The current scale plays no part, so repeating the call
  // changes nothing.
  float s = std::max(width / size.x, height / size.y);
  SetLocalScale(node, s, s, 1);
}

void TransformUtils::LayoutExpand(engine::SceneObject* node) {
  // Checked before the scale is touched, since SetLocalScale would accept a plain node.
  engine::ui::LayoutNode* rt = Layout(node, "LayoutExpand");
  SetLocalScale(node, 1, 1, 1);
  rt->SetAnchorMax({1, 1});
  rt->SetAnchorMin({0, 0});
  // The offsets come after the anchors they are measured from; at zero, the node's corners sit on
  // the anchors.
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
}

void TransformUtils::Reactive(engine::SceneObject* node) {
  // Calls the node's own SetActive, not the helper above that skips unchanged values. A node that
  // was off ends up on.
  Node(node, "Reactive")->SetActive(false);
  node->SetActive(true);
}
