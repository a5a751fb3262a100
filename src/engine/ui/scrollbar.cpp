/*
 * Keeps a bar's position and length as fractions and turns them into the anchors of a handle node.
 * The setters clamp what they are given, store it and go through UpdateHandle, which looks the
 * handle up again each time and does nothing when there is none. Configure only stores, so new
 * settings reach the handle at Wake, the next setter or handleWorldRect.
 */
#include "engine/ui/scrollbar.h"

#include <algorithm>

#include "engine/ui/json_read.h"

namespace engine::ui {

namespace {
// Where a scene usually puts the handle when it does not name one.
constexpr const char* kDefaultHandlePaths[] = {"Sliding Area/Handle", "Handle"};
}  // namespace

void Scrollbar::Configure(const nlohmann::json& s) {
  json::ReadFloat(s, "Scrollbar", "value", value_);
  json::ReadFloat(s, "Scrollbar", "size", size_);
  value_ = std::clamp(value_, 0.0f, 1.0f);
  size_ = std::clamp(size_, 0.0f, 1.0f);
  std::string handlePath;
  json::ReadString(s, "Scrollbar", "handle", handlePath);
  if (!handlePath.empty()) handle_.SetPath(handlePath);
  json::ReadChoice<Direction>(s, "Scrollbar", "direction",
                             {{"leftToRight", Direction::LeftToRight},
                              {"rightToLeft", Direction::RightToLeft},
                              {"bottomToTop", Direction::BottomToTop},
                              {"topToBottom", Direction::TopToBottom}},
                             direction_);
}

void Scrollbar::SetValue(float v) {
  value_ = std::clamp(v, 0.0f, 1.0f);
  UpdateHandle();
}

void Scrollbar::SetSize(float s) {
  size_ = std::clamp(s, 0.0f, 1.0f);
  UpdateHandle();
}

void Scrollbar::SetDirection(Direction d) {
  direction_ = d;
  UpdateHandle();
}

LayoutNode* Scrollbar::handleRect() const {
  SceneObject* g = sceneObject();
  if (!g) return nullptr;
  if (LayoutNode* handle = handle_.Get(g)) return handle;
  // A configured path that finds nothing ends here, so the bar does not drive a default node in
  // its place.
  if (handle_.hasPath()) return nullptr;
  for (const char* path : kDefaultHandlePaths)
    if (auto* handle = RectOf(g->FindChild(path))) return handle;
  return nullptr;
}

void Scrollbar::SetHandleRect(LayoutNode* handle) {
  handle_.Set(sceneObject(), handle);
  UpdateHandle();
}

Rect Scrollbar::handleAnchors() const {
  // The handle can travel only over what its size leaves free. Value 0.5 and size 0.2 give 0.5 *
  // 0.8 = 0.4, so it covers 0.4 to 0.6; reversed with value 0.25, lo is 1 - 0.2 - 0.2 = 0.6.
  float movement = value_ * (1 - size_);
  bool vertical = direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  float lo = reverse ? 1 - movement - size_ : movement;
  return vertical ? Rect{0, lo, 1, size_} : Rect{lo, 0, size_, 1};
}

void Scrollbar::UpdateHandle() {
  LayoutNode* handle = handleRect();
  if (!handle) return;
  Rect a = handleAnchors();
  handle->SetAnchorMin({a.xMin(), a.yMin()});
  handle->SetAnchorMax({a.xMax(), a.yMax()});
}

Rect Scrollbar::handleWorldRect() {
  if (LayoutNode* handle = handleRect()) {
    // Writes the anchors first, so the rectangle read next reflects the current value and size.
    UpdateHandle();
    return handle->worldRect();
  }
  LayoutNode* own = RectOf(sceneObject());
  if (!own) return {};
  Rect bar = own->worldRect();
  Rect a = handleAnchors();
  return {bar.x + a.x * bar.width, bar.y + a.y * bar.height, a.width * bar.width, a.height * bar.height};
}

}  // namespace engine::ui
