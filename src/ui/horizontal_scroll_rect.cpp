/*
 * Overrides both ends of a drag: ScrollView handles the event first, then listeners receive
 * data.position.
 */
#include "ui/horizontal_scroll_rect.h"

void HorizontalScrollRect::OnBeginDrag(engine::ui::PointerEventData& data) {
  ScrollView::OnBeginDrag(data);
  onBegionDrag.Invoke(data.position);
}

void HorizontalScrollRect::OnEndDrag(engine::ui::PointerEventData& data) {
  ScrollView::OnEndDrag(data);
  onEndDrag.Invoke(data.position);
}
