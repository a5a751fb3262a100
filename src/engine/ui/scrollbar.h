#pragma once
// A scroll bar: `value` (0..1) is where the handle sits along the bar, `size` (0..1) how much of the
// bar the handle covers; a progress bar is a bar at value 0 whose size is the progress. The handle
// is a layout node below the bar (usually "Sliding Area/Handle"): the bar sets its anchors, so
// whatever the handle draws (its Image) fills its part of the sliding area.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"
#include "engine/ui/node_link.h"
#include "engine/ui/layout_node.h"

namespace engine::ui {

class Scrollbar : public CloneableComponent<Scrollbar> {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  std::string_view typeName() const override { return "Scrollbar"; }
  // {"value":0,"size":0.2,"direction":"leftToRight","handle":"Sliding Area/Handle"}
  void Configure(const nlohmann::json& settings) override;

  float value() const { return value_; }
  float size() const { return size_; }
  Direction direction() const { return direction_; }
  // Both clamp to 0..1 and move the handle.
  void SetValue(float v);
  void SetSize(float s);
  void SetDirection(Direction d);

  // The handle's layout node; a descendant is kept by its child path, so a copy of the bar drives
  // its own handle.
  LayoutNode* handleRect() const;
  void SetHandleRect(LayoutNode* handle);

  // The handle's anchors in its parent: the part of the sliding area the handle covers.
  Rect handleAnchors() const;
  // Where the handle is on screen (inside the bar's own rectangle when there is no handle object).
  Rect handleWorldRect();

 protected:
  void Wake() override { UpdateHandle(); }

 private:
  void UpdateHandle();

  float value_ = 0;
  float size_ = 0.2f;
  Direction direction_ = Direction::LeftToRight;
  NodeLink handle_;
};

}  // namespace engine::ui
