#include "ui/looplist/ScrollViewEx.h"

#include "stage/core/SceneObject.h"

namespace Framework::LoopList {

void ScrollViewEx::Reflect(Stage::TypeBuilder<ScrollViewEx>& t) {
  t.Base<Stage::Behaviour>()
      .Field("parentScrollRect", &ScrollViewEx::parentScrollRect)
      .Field("scollRect", &ScrollViewEx::scollRect)
      .Field("sholdSendEvent", &ScrollViewEx::sholdSendEvent)
      .Field("scrollType", &ScrollViewEx::scrollType);
}

void ScrollViewEx::Awake() {
  if (!scollRect)
    if (auto* own = GetComponent<Stage::ScrollRect>()) scollRect = Stage::Ref<Stage::ScrollRect>(*own);
}

// Decided once a drag begins, by the pointer's way from the press.
void ScrollViewEx::OnBeginDrag(Stage::PointerEventData& event) {
  const Stage::Vector2 moved = event.position - event.pressPosition;
  const float across = moved.x * moved.x, along = moved.y * moved.y;
  const bool alongParent = scrollType == ScrollType::VERTICAL ? across > along : along > across;
  sholdSendEvent = alongParent && parentScrollRect;
  if (Stage::ScrollRect* own = scollRect.get()) own->setEnabled(!sholdSendEvent);
  if (Stage::ScrollRect* parent = parentScrollRect.get()) {
    parent->setEnabled(sholdSendEvent);
    if (sholdSendEvent) parent->OnBeginDrag(event);
  }
}

void ScrollViewEx::OnDrag(Stage::PointerEventData& event) {
  if (sholdSendEvent)
    if (Stage::ScrollRect* parent = parentScrollRect.get()) parent->OnDrag(event);
}

void ScrollViewEx::OnEndDrag(Stage::PointerEventData& event) {
  if (sholdSendEvent)
    if (Stage::ScrollRect* parent = parentScrollRect.get()) parent->OnEndDrag(event);
}

}  // namespace Framework::LoopList
