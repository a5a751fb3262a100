#include "ui/custom_scroll_rect.h"

#include <cmath>

void CustomScrollRect::Wake() {
  engine::ui::ScrollView::Wake();
  m_Parent = nullptr;
  for (engine::SceneObject* at = sceneObject()->parent(); at; at = at->parent())
    if (auto* enclosing = at->GetComponent<CustomScrollRect>()) {
      m_Parent = enclosing;
      break;
    }
  // A view that scrolls both ways counts as horizontal.
  m_Direction = horizontal ? Direction::Horizontal : Direction::Vertical;
}

bool CustomScrollRect::PassedToParent(engine::ui::EventKind kind, engine::ui::PointerEventData& data) {
  CustomScrollRect* parent = m_Parent.get();
  if (!parent || m_BeginDragDirection == m_Direction) return false;
  // Every handler of the kind on the enclosing object, its own overrides included, so a drag can
  // climb several levels of nesting.
  engine::ui::events::Execute(parent->sceneObject(), kind, data);
  return true;
}

void CustomScrollRect::OnBeginDrag(engine::ui::PointerEventData& data) {
  if (m_Parent) {
    // Equal movement counts as vertical.
    m_BeginDragDirection = std::fabs(data.delta.x) > std::fabs(data.delta.y) ? Direction::Horizontal : Direction::Vertical;
    if (PassedToParent(engine::ui::EventKind::BeginDrag, data)) return;
  }
  ScrollView::OnBeginDrag(data);
}

void CustomScrollRect::OnDrag(engine::ui::PointerEventData& data) {
  if (!PassedToParent(engine::ui::EventKind::Drag, data)) ScrollView::OnDrag(data);
}

void CustomScrollRect::OnEndDrag(engine::ui::PointerEventData& data) {
  if (!PassedToParent(engine::ui::EventKind::EndDrag, data)) ScrollView::OnEndDrag(data);
}

void CustomScrollRect::OnScroll(engine::ui::PointerEventData& data) {
  if (!PassedToParent(engine::ui::EventKind::Scroll, data)) ScrollView::OnScroll(data);
}
