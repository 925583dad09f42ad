/*
 * Keeps a raw value from 0 to 1 and shows it through the handle's anchors along its track.
 * Dragging maps the pointer to a value, while a press on the track pages the handle towards the
 * pointer, again in later frames while held. Changes are judged on value(), the stepped reading,
 * so movement within one step is silent. Starting a drag or releasing ends the paging.
 */
#include "stage/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "stage/time/Time.h"
#include "stage/ui/RectTransformUtility.h"

namespace Stage {

void Scrollbar::Reflect(TypeBuilder<Scrollbar>& t) {
  t.Base<Selectable>()
      .Field("handleRect", &Scrollbar::handleRect)
      .Field("direction", &Scrollbar::direction)
      .Property("value", &Scrollbar::value, &Scrollbar::StoreValue)
      .Property("size", &Scrollbar::size, &Scrollbar::setSize)
      .Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps);
}

// With steps the value reads as the nearest step.
float Scrollbar::value() const {
  float v = std::clamp(value_, 0.f, 1.f);
  // Five steps leave four intervals: 0.3 * 4 = 1.2 rounds to 1 and reads as 0.25. With 0 or 1
  // steps the value is continuous.
  if (numberOfSteps_ > 1)
    v = std::round(v * static_cast<float>(numberOfSteps_ - 1)) / static_cast<float>(numberOfSteps_ - 1);
  return v;
}

void Scrollbar::Set(float v, bool sendCallback) {
  const float before = value();
  // The raw value is kept even when its reading stays the same and the method returns early.
  value_ = std::clamp(v, 0.f, 1.f);
  if (value() == before) return;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(value());
}

// The setter used by reflection. On an inactive bar it stores the value without event or redraw;
// OnEnable then places the handle.
void Scrollbar::StoreValue(float v) {
  if (isActiveAndEnabled())
    Set(v, true);
  else
    value_ = std::clamp(v, 0.f, 1.f);
}

void Scrollbar::setSize(float s) {
  size_ = std::clamp(s, 0.f, 1.f);
  UpdateVisuals();
}

void Scrollbar::setNumberOfSteps(int steps) {
  // A new step count leaves value_ alone but may change its reading: 0.3 becomes 0.25 with five
  // steps.
  const float before = value();
  numberOfSteps_ = std::max(0, steps);
  UpdateVisuals();
  if (isActiveAndEnabled() && value() != before) onValueChanged.Invoke(value());
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Scrollbar::OnDestroy() {
  Selectable::OnDestroy();
  onValueChanged.Clear();
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  // With size 0.2, value 0.5 gives a movement of 0.4 and a handle from 0.4 to 0.6. Reversed bars
  // measure from the far end: value 0.25 covers 0.6 to 0.8.
  const float movement = value() * (1 - size_);
  Vector2 lo = Vector2::zero(), hi = Vector2::one();
  if (IsReversed(direction)) {
    SetAlongAxis(lo, direction, 1 - movement - size_);
    SetAlongAxis(hi, direction, 1 - movement);
  } else {
    SetAlongAxis(lo, direction, movement);
    SetAlongAxis(hi, direction, movement + size_);
  }
  handle->setAnchorMin(lo);
  handle->setAnchorMax(hi);
}

RectTransform* Scrollbar::Track() const {
  const RectTransform* handle = handleRect.get();
  return handle ? dynamic_cast<RectTransform*>(handle->parent()) : nullptr;
}

// The handle's lower corner follows the pointer, less where the handle was grabbed.
void Scrollbar::UpdateDrag(const PointerEventData& event) {
  RectTransform* track = Track();
  if (!track) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, event.position, event.pressEventCamera(),
                                                                local))
    return;
  const Rect box = track->rect();
  const float length = AlongAxis(box.size(), direction);
  const float remaining = length * (1 - size_);
  // A handle as long as its track has nowhere to go, and the division below needs a positive
  // length.
  if (remaining <= 0) return;
  // On a track of 200 with size 0.2, a pointer 100 from the low end and no grab offset give 100 -
  // 20 = 80, and 80 / 160 = 0.5.
  const float corner = AlongAxis(local - box.position() - grabOffset_, direction) - length * size_ / 2;
  const float t = corner / remaining;
  setValue(IsReversed(direction) ? 1 - t : t);
}

void Scrollbar::PageTowards(Vector2 screenPoint, const Camera* camera) {
  RectTransform* handle = handleRect.get();
  // Repeated paging comes to rest here once the handle lies under the point.
  if (!handle || RectTransformUtility::RectangleContainsScreenPoint(*handle, screenPoint, camera)) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, screenPoint, camera, local)) return;
  const float beyond = AlongAxis(local - handle->rect().center(), direction);
  const float step = numberOfSteps_ > 1 ? 1.f / static_cast<float>(numberOfSteps_ - 1) : size_;
  // On a reversed bar a higher coordinate means a lower value, so the direction flips.
  const bool towardsEnd = (beyond > 0) != IsReversed(direction);
  setValue(value() + (towardsEnd ? step : -step));
}

void Scrollbar::OnPointerDown(PointerEventData& event) {
  if (!MayDrag()) return;
  Selectable::OnPointerDown(event);
  paging_ = true;
  pressPoint_ = event.position;
  pressCamera_ = Ref<Camera>(event.pressEventCamera());
  // The first page happens in this call; the frame number keeps Update from adding a second in the
  // same frame.
  pressFrame_ = Time::frameCount();
  PageTowards(pressPoint_, pressCamera_.get());
}

void Scrollbar::OnPointerUp(PointerEventData& event) {
  // Cleared without asking MayDrag, so paging ends even if dragging was disallowed meanwhile.
  paging_ = false;
  Selectable::OnPointerUp(event);
}

void Scrollbar::Update() {
  Selectable::Update();
  // Held on the track, it pages on from the frame after the press.
  if (paging_ && MayDrag() && Time::frameCount() != pressFrame_) PageTowards(pressPoint_, pressCamera_.get());
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& event) { event.useDragThreshold = false; }

void Scrollbar::OnBeginDrag(PointerEventData& event) {
  paging_ = false;
  if (!MayDrag()) return;
  // Stays zero when the press missed the handle, whose centre then jumps to the pointer. Otherwise
  // the offset from the centre keeps the grabbed spot under it.
  grabOffset_ = {};
  RectTransform* handle = handleRect.get();
  Vector2 local;
  if (handle &&
      RectTransformUtility::RectangleContainsScreenPoint(*handle, event.pressPosition, event.pressEventCamera()) &&
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, event.pressPosition, event.pressEventCamera(),
                                                               local))
    grabOffset_ = local - handle->rect().center();
}

void Scrollbar::OnDrag(PointerEventData& event) {
  if (MayDrag()) UpdateDrag(event);
}

void Scrollbar::OnEndDrag(PointerEventData& /*event*/) {}

}  // namespace Stage
