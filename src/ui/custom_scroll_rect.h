#pragma once
// A scroll view that nests across directions: a drag that begins mostly across this view's own
// direction goes, for its whole length, to the nearest enclosing CustomScrollRect instead, so in a
// horizontal list inside a vertical page each drag scrolls the view whose direction it follows.
#include "engine/ui/scroll_view.h"

class CustomScrollRect : public engine::CloneableComponent<CustomScrollRect, engine::ui::ScrollView> {
 public:
  enum class Direction { Horizontal = 0, Vertical = 1 };

  std::string_view typeName() const override { return "CustomScrollRect"; }

  // Found and fixed when the component wakes.
  engine::Ref<CustomScrollRect> m_Parent;
  Direction m_Direction = Direction::Horizontal;
  // The direction of the last drag begun while there was an enclosing view.
  Direction m_BeginDragDirection = Direction::Horizontal;

  void OnBeginDrag(engine::ui::PointerEventData& data) override;
  void OnDrag(engine::ui::PointerEventData& data) override;
  void OnEndDrag(engine::ui::PointerEventData& data) override;
  void OnScroll(engine::ui::PointerEventData& data) override;

 protected:
  void Wake() override;

 private:
  // True when this event belongs to the enclosing view, which then has been given it.
  bool PassedToParent(engine::ui::EventKind kind, engine::ui::PointerEventData& data);
};
