#pragma once
// A scroll view that also tells where each drag began and ended, in screen points, after its own
// handling of that drag begin or end.
#include "engine/ui/scroll_view.h"

class HorizontalScrollRect : public engine::CloneableComponent<HorizontalScrollRect, engine::ui::ScrollView> {
 public:
  HorizontalScrollRect() = default;
  // A copy starts without listeners: those were added at run time by the original's owners.
  HorizontalScrollRect(const HorizontalScrollRect& other) : engine::CloneableComponent<HorizontalScrollRect, engine::ui::ScrollView>(other) {}
  std::string_view typeName() const override { return "HorizontalScrollRect"; }

  ScrollEvent onBegionDrag;
  ScrollEvent onEndDrag;

  void OnBeginDrag(engine::ui::PointerEventData& data) override;
  void OnEndDrag(engine::ui::PointerEventData& data) override;
};
