#pragma once
// A scroll area: a content rectangle moved inside a viewport by drags and the wheel, held in
// by its movement type, gliding on after a release and springing back when pulled too far.
//
// The rules, as users of mainstream toolkits know them:
// - A drag moves the content with the pointer (in the viewport's space). Elastic content
//   pulled past an edge by o units moves only (1 - 1 / (|o| * 0.55 / v + 1)) * v of them,
//   v the viewport's size on that axis: the pull gets stiffer and never reaches v.
// - Released, elastic content springs back to the edge with critically damped smoothing whose
//   smooth time is `elasticity` seconds; clamped content never leaves the edges.
// - With inertia the content keeps the drag's velocity, smoothed while dragging as
//   velocity = lerp(velocity, frame movement / dt, min(1, 10 dt)), and loses it after the
//   release as velocity *= decelerationRate ^ dt; below 1 unit a second it stops.
// - Content smaller than the viewport counts as filling it, so it cannot be scrolled.
// - Everything advances on the unscaled frame time, in LateUpdate.
// - A scroll bar given for an axis follows the content: its value is the normalized position
//   and its size the share of the content the viewport shows (less what is pulled past an
//   edge); moving the bar moves the content. An auto-hiding bar is shown only while the
//   content is larger than the viewport on its axis.
#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/core/RectTransform.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/PointerEvents.h"
#include "stage/ui/Scrollbar.h"

namespace Stage {

struct Bounds2 {
  Vector2 min, max;
  [[nodiscard]] Vector2 size() const { return max - min; }
  bool operator==(const Bounds2&) const = default;
};

class ScrollRect : public Behaviour,
                   public PotentialDragReceiver,
                   public BeginDragReceiver,
                   public DragReceiver,
                   public EndDragReceiver,
                   public ScrollReceiver {
 public:
  static constexpr const char* kTypeName = "ScrollRect";
  static void Reflect(TypeBuilder<ScrollRect>& t);

  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds of the spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the velocity left after one second
  float scrollSensitivity = 1;      // content units per wheel line
  Ref<RectTransform> viewport;      // this object's rectangle when unset
  enum class ScrollbarVisibility { Permanent, AutoHide };
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
  ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;
  // The normalized position, every frame it changed.
  Event<Vector2> onValueChanged;

  [[nodiscard]] Vector2 velocity() const { return velocity_; }
  void setVelocity(Vector2 v) { velocity_ = v; }
  [[nodiscard]] bool dragging() const { return dragging_; }

  // 0 shows the content's left (bottom) edge, 1 its right (top) edge.
  [[nodiscard]] Vector2 normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  }
  void setNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
  }
  [[nodiscard]] float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  void setHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  [[nodiscard]] float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  void setVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

  // Ends the glide and the spring at once.
  void StopMovement() { velocity_ = {}; }

  void OnInitializePotentialDrag(PointerEventData& event) override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnEndDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // The viewport's rectangle and the content's bounds in the viewport's space.
  [[nodiscard]] RectTransform* viewRect() const;
  [[nodiscard]] Bounds2 viewBounds() const;
  [[nodiscard]] Bounds2 contentBounds() const;

 protected:
  // Moves the content; only the scrollable axes change.
  virtual void SetContentAnchoredPosition(Vector2 position);

 private:
  [[nodiscard]] float NormalizedPosition(int axis) const;
  void SetNormalizedPosition(float value, int axis);
  // How far the content must move to sit inside the edges after moving by `delta`.
  [[nodiscard]] Vector2 CalculateOffset(Vector2 delta) const;
  [[nodiscard]] bool Scrollable(int axis) const { return axis == 0 ? horizontal : vertical; }
  void UpdatePrevData();
  // Listens to the bars now set (fields may be set at any time) and lets go of old ones.
  void LinkScrollbars();
  void UnlinkScrollbars();
  void UpdateScrollbars(Vector2 offset);

  struct BarLink {
    Ref<Scrollbar> bar;
    Event<float>::Token token = 0;
  };
  BarLink links_[2];
  bool updatingBars_ = false;  // the bars' own change events do not move the content back

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStartLocalCursor_;
  Vector2 contentStartPosition_;
  Vector2 prevPosition_;
  Bounds2 prevContentBounds_;
  Bounds2 prevViewBounds_;
  bool hasPrev_ = false;
};

// The rubber band of elastic content: how far it moves when pulled `overStretching` past an
// edge of a viewport `viewSize` long.
[[nodiscard]] float RubberDelta(float overStretching, float viewSize);

template <>
struct EnumNames<ScrollRect::ScrollbarVisibility> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Permanent", 0}, {"AutoHide", 1}}; }
};

template <>
struct EnumNames<ScrollRect::MovementType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}};
  }
};

}  // namespace Stage
