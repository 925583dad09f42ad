#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along the slider: the
// fill rectangle stretches to the value and the handle sits at it.
#include "stage/core/Event.h"
#include "stage/core/RectTransform.h"
#include "stage/ui/Selectable.h"
#include "stage/ui/SlideDirection.h"

namespace Stage {

class Slider : public Selectable, public PotentialDragReceiver, public DragReceiver {
 public:
  static constexpr const char* kTypeName = "Slider";
  static void Reflect(TypeBuilder<Slider>& t);

  Ref<RectTransform> fillRect;    // anchored from the start to the value
  Ref<RectTransform> handleRect;  // anchored at the value; its parent is the area pressed
  SlideDirection direction = SlideDirection::LeftToRight;
  // Raised with the new value whenever the value changes while the slider is live: dragged,
  // pressed, or set through setValue or the `value` property (scripts too). Not raised for an
  // unchanged value, nor by SetValueWithoutNotify, nor while the slider is being loaded.
  Event<float> onValueChanged;

  [[nodiscard]] float minValue() const { return minValue_; }
  void setMinValue(float v);
  [[nodiscard]] float maxValue() const { return maxValue_; }
  void setMaxValue(float v);
  [[nodiscard]] bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool whole);
  [[nodiscard]] float value() const { return value_; }
  // Clamped to the range (and rounded for whole numbers); raises onValueChanged on a change.
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  [[nodiscard]] float normalizedValue() const;
  void setNormalizedValue(float n);

  void OnEnable() override;
  void OnPointerDown(PointerEventData& event) override;
  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnDestroy() override;

 private:
  void Set(float v, bool sendCallback);
  void StoreValue(float v);
  void Refresh();
  [[nodiscard]] float ClampValue(float v) const;
  void UpdateVisuals();
  // The value under a pointer, keeping where the handle was grabbed.
  void UpdateDrag(const PointerEventData& event);
  [[nodiscard]] bool MayDrag() const { return isActiveAndEnabled() && IsInteractable(); }
  [[nodiscard]] RectTransform* ClickRect() const;

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  Vector2 grabOffset_;
};

}  // namespace Stage
