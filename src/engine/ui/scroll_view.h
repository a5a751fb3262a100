#pragma once
// A scroll view: a viewport that shows part of a larger content node. Dragging moves the content
// along the enabled axes, the mouse wheel scrolls it, and the content is kept covering the
// viewport: clamped at once, or (elastic) let past the edge with growing resistance while dragged
// and eased back once let go. Content smaller than the viewport rests where its pivot puts it (a
// pivot at the top keeps it at the top).
//
// Positions are in the content's parent units; pointer movement is in screen pixels and is
// divided by that parent's scale, so the content follows the pointer exactly.
#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"
#include "engine/ui/events.h"
#include "engine/ui/listener_list.h"
#include "engine/ui/node_link.h"

namespace engine::ui {

// What scroll views raise: one point. An engine object, so that a script can hold it by handle
// and finds it gone with its view.
class ScrollViewEvent : public Object, public ListenerList<Vector2> {};

class ScrollView : public CloneableComponent<ScrollView>,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class Movement { Clamped, Elastic };
  using ScrollEvent = ScrollViewEvent;

  std::string_view typeName() const override { return "ScrollView"; }
  // {"content":"Viewport/Content","viewport":"Viewport","horizontal":true,"vertical":true,
  //  "movement":"clamped"|"elastic","elasticity":0.1,"scrollSensitivity":30}
  void Configure(const nlohmann::json& settings) override;

  bool horizontal = true;
  bool vertical = true;
  Movement movement = Movement::Clamped;
  // Seconds (unscaled) in which elastic content is most of the way back.
  float elasticity = 0.1f;
  // Pixels per wheel step.
  float scrollSensitivity = 30;

  // Without a content node the view does nothing; without a viewport its own rectangle is one.
  LayoutNode* content() const;
  void SetContent(LayoutNode* content);
  LayoutNode* viewport() const;
  void SetViewport(LayoutNode* viewport);

  bool dragging() const { return dragging_; }
  // Scrolls as the wheel does: `steps` as the wheel reports them (x right, y away from the player),
  // each step scrollSensitivity pixels; a wheel across the only enabled axis scrolls along it.
  void ScrollBy(Vector2 steps);
  // Where the content stands in the range it can scroll, per axis from 0 to 1: 0 shows its start
  // (left, top), 1 its end (right, bottom). An axis with nothing to scroll is at 0.
  Vector2 ScrollPosition() const;
  // Puts the content at once at a scroll position (each axis clamped to 0..1); an axis the view
  // does not scroll stays as it is.
  void ScrollTo(Vector2 position);
  // How far the content must move (in its parent's units) to cover the viewport again.
  Vector2 BoundsOffset() const;

  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

 protected:
  void Update() override;
  void OnDisable() override { dragging_ = false; }

 private:
  Vector2 ParentScale() const;
  // Puts the content at `position`, keeping it within bounds the way `movement` says while dragged.
  void MoveContent(Vector2 position, bool fromDrag);

  NodeLink content_;
  NodeLink viewport_;
  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
};

}  // namespace engine::ui
