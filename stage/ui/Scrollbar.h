#pragma once
// A handle that slides along its track: `value` (0 to 1) places it and `size` (0 to 1) is its
// share of the track. Dragging the handle moves it; pressing the track pages towards the
// pointer, frame by frame while held, until the handle reaches it.
#include "stage/core/Event.h"
#include "stage/core/RectTransform.h"
#include "stage/ui/Selectable.h"
#include "stage/ui/SlideDirection.h"

namespace Stage {

class Scrollbar : public Selectable,
                  public PotentialDragReceiver,
                  public BeginDragReceiver,
                  public DragReceiver,
                  public EndDragReceiver {
 public:
  static constexpr const char* kTypeName = "Scrollbar";
  static void Reflect(TypeBuilder<Scrollbar>& t);

  Ref<RectTransform> handleRect;  // its parent is the track
  SlideDirection direction = SlideDirection::LeftToRight;
  Event<float> onValueChanged;

  [[nodiscard]] float value() const;
  void setValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  [[nodiscard]] float size() const { return size_; }
  void setSize(float s);
  // More than 1: the value snaps to that many evenly spaced steps.
  [[nodiscard]] int numberOfSteps() const { return numberOfSteps_; }
  void setNumberOfSteps(int steps);

  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;

 private:
  void Set(float v, bool sendCallback);
  void StoreValue(float v);
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& event);
  // One page towards the pointer unless it is over the handle.
  void PageTowards(Vector2 screenPoint, const Camera* camera);
  [[nodiscard]] bool MayDrag() const { return isActiveAndEnabled() && IsInteractable(); }
  [[nodiscard]] RectTransform* Track() const;

  float value_ = 0;
  float size_ = 0.2f;
  int numberOfSteps_ = 0;
  Vector2 grabOffset_;
  bool paging_ = false;  // pressed on the track, not dragging
  Vector2 pressPoint_;
  Ref<Camera> pressCamera_;
  std::int64_t pressFrame_ = -1;
};

}  // namespace Stage
