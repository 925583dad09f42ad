/*
 * Turns presses and drags along a track into a value and lays out the fill and handle by their
 * anchors. UpdateDrag converts the pointer to a fraction of the track, setNormalizedValue maps
 * that to the range, and Set clamps, stores, redraws and raises the event, in that order.
 * UpdateVisuals places both rectangles from normalizedValue, mirrored for reversed directions.
 * OnPointerDown records the grab offset that later drags subtract.
 */
#include "stage/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "stage/ui/RectTransformUtility.h"

namespace Stage {

namespace {
RectTransform* ParentRect(const RectTransform* rect) {
  if (!rect) return nullptr;
  return dynamic_cast<RectTransform*>(rect->parent());
}
}  // namespace

void Slider::Reflect(TypeBuilder<Slider>& t) {
  t.Base<Selectable>()
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("direction", &Slider::direction)
      .Property("minValue", &Slider::minValue, &Slider::setMinValue)
      .Property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
      .Property("value", &Slider::value, &Slider::StoreValue)
      .Property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue);
}

// While the slider is not live (being loaded or cloned) values are stored as given, in any
// order; enabling it brings the value into the range.
void Slider::setMinValue(float v) {
  minValue_ = v;
  if (isActiveAndEnabled()) Refresh();
}

void Slider::setMaxValue(float v) {
  maxValue_ = v;
  if (isActiveAndEnabled()) Refresh();
}

void Slider::setWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  if (isActiveAndEnabled()) Refresh();
}

void Slider::Refresh() {
  Set(value_, true);
  // Set returns early when the value itself stays the same, yet its place can change with the
  // bounds: 5 sits at 0.5 in 0 to 10 but at 0.25 in 0 to 20.
  UpdateVisuals();
}

void Slider::StoreValue(float v) {
  if (isActiveAndEnabled())
    Set(v, true);
  else
    value_ = v;
}

float Slider::ClampValue(float v) const {
  // The bounds may be given in reverse, and std::clamp needs its low bound not above its high one.
  const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = std::clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool sendCallback) {
  v = ClampValue(v);
  if (v == value_) return;
  value_ = v;
  // Comes before the event, so a listener that reads the slider finds value and visuals already in
  // step.
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (std::fabs(maxValue_ - minValue_) < 1e-6f) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.f, 1.f);
}

void Slider::setNormalizedValue(float n) { setValue(minValue_ + (maxValue_ - minValue_) * std::clamp(n, 0.f, 1.f)); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Clamped directly and not through Set, so enabling raises no event.
  value_ = ClampValue(value_);
  UpdateVisuals();
}

void Slider::OnDestroy() {
  Selectable::OnDestroy();
  onValueChanged.Clear();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool reversed = IsReversed(direction);
  if (RectTransform* fill = fillRect.get()) {
    Vector2 lo = Vector2::zero(), hi = Vector2::one();
    // At n = 0.25 a reversed fill spans 0.75 to 1 along the axis, a forward one 0 to 0.25.
    if (reversed)
      SetAlongAxis(lo, direction, 1 - n);
    else
      SetAlongAxis(hi, direction, n);
    fill->setAnchorMin(lo);
    fill->setAnchorMax(hi);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 lo = Vector2::zero(), hi = Vector2::one();
    SetAlongAxis(lo, direction, reversed ? 1 - n : n);
    SetAlongAxis(hi, direction, reversed ? 1 - n : n);
    handle->setAnchorMin(lo);
    handle->setAnchorMax(hi);
  }
}

RectTransform* Slider::ClickRect() const {
  if (RectTransform* area = ParentRect(handleRect.get())) return area;
  return ParentRect(fillRect.get());
}

void Slider::UpdateDrag(const PointerEventData& event) {
  RectTransform* area = ClickRect();
  if (!area) return;
  const Rect box = area->rect();
  const float length = AlongAxis(box.size(), direction);
  if (length <= 0) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, event.position, event.pressEventCamera(), local))
    return;
  // Subtracting box.position() measures from the track's low edge. On a track of 200 starting at
  // -100, a pointer at 0 with a grab offset of 10 gives 90, so t is 0.45, or 0.55 once reversed.
  const float along = AlongAxis(local - box.position() - grabOffset_, direction);
  const float t = std::clamp(along / length, 0.f, 1.f);
  setNormalizedValue(IsReversed(direction) ? 1 - t : t);
}

// A press on the handle keeps the handle where it was grabbed; elsewhere the value jumps there.
void Slider::OnPointerDown(PointerEventData& event) {
  if (!MayDrag()) return;
  Selectable::OnPointerDown(event);
  // Cleared first, because a press off the handle goes straight to UpdateDrag, which would
  // subtract the offset of an earlier grab.
  grabOffset_ = {};
  RectTransform* handle = handleRect.get();
  Vector2 local;
  if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, event.position, event.pressEventCamera()) &&
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, event.position, event.pressEventCamera(),
                                                               local)) {
    grabOffset_ = local - handle->rect().center();
  } else {
    UpdateDrag(event);
  }
}

void Slider::OnInitializePotentialDrag(PointerEventData& event) { event.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& event) {
  // Checked again on each drag, since the control can become non-interactable while held.
  if (MayDrag()) UpdateDrag(event);
}

}  // namespace Stage
