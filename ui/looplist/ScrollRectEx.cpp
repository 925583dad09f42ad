#include "ui/looplist/ScrollRectEx.h"

namespace Framework::LoopList {

void ScrollRectEx::Reflect(Stage::TypeBuilder<ScrollRectEx>& t) {
  t.Base<Stage::ScrollRect>()
      .Field("isDragging", &ScrollRectEx::isDragging)
      .Field("border", &ScrollRectEx::border)
      .Method("ClearEvents", &ScrollRectEx::ClearEvents);
}

void ScrollRectEx::ClearEvents() {
  onBeginDrag.Clear();
  onDrag.Clear();
  onEndDrag.Clear();
}

bool ScrollRectEx::PastBorder() const {
  const Stage::RectTransform* c = content.get();
  const Stage::RectTransform* view = viewRect();
  if (movementType != MovementType::Elastic || !c || !view) return false;
  const Stage::Vector2 at = c->anchoredPosition();
  const Stage::Vector2 size = c->rect().size();
  const Stage::Vector2 viewSize = view->rect().size();
  if (horizontal && (at.x > border || at.x < -(size.x - viewSize.x + border))) return true;
  return vertical && (at.y < -border || at.y > size.y - viewSize.y + border);
}

void ScrollRectEx::OnBeginDrag(Stage::PointerEventData& event) {
  isDragging = true;
  ScrollRect::OnBeginDrag(event);
  onBeginDrag(event.delta.x, event.delta.y);
}

void ScrollRectEx::OnDrag(Stage::PointerEventData& event) {
  if (!isDragging) return;
  if (PastBorder()) {
    isDragging = false;
    ScrollRect::OnEndDrag(event);
    onEndDrag(event.delta.x, event.delta.y);
    return;
  }
  ScrollRect::OnDrag(event);
  onDrag(event.delta.x, event.delta.y);
}

void ScrollRectEx::OnEndDrag(Stage::PointerEventData& event) {
  if (!isDragging) return;
  isDragging = false;
  ScrollRect::OnEndDrag(event);
  onEndDrag(event.delta.x, event.delta.y);
}

}  // namespace Framework::LoopList
