#pragma once
// A transform laid out in its parent's rectangle: anchors, pivot, anchored position, size.
#include <array>

#include "stage/core/Transform.h"
#include "stage/math/Rect.h"

namespace Stage {

class RectTransform : public Transform {
 public:
  static constexpr const char* kTypeName = "RectTransform";
  enum class Axis { Horizontal, Vertical };
  static void Reflect(TypeBuilder<RectTransform>& t);

  [[nodiscard]] Vector2 anchorMin() const { return anchorMin_; }
  void setAnchorMin(Vector2 v) { SetLayout(anchorMin_, v); }
  [[nodiscard]] Vector2 anchorMax() const { return anchorMax_; }
  void setAnchorMax(Vector2 v) { SetLayout(anchorMax_, v); }
  [[nodiscard]] Vector2 pivot() const { return pivot_; }
  void setPivot(Vector2 v) { SetLayout(pivot_, v); }
  // Position of the pivot relative to the anchors' reference point.
  [[nodiscard]] Vector2 anchoredPosition() const { return anchoredPosition_; }
  void setAnchoredPosition(Vector2 v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    MarkDirty();
  }
  [[nodiscard]] Vector3 anchoredPosition3D() const { return {anchoredPosition_.x, anchoredPosition_.y, z_}; }
  void setAnchoredPosition3D(Vector3 v);
  // Size beyond what the anchors span.
  [[nodiscard]] Vector2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(Vector2 v) { SetLayout(sizeDelta_, v); }
  // Lower-left and upper-right corners relative to the anchors.
  [[nodiscard]] Vector2 offsetMin() const;
  void setOffsetMin(Vector2 v);
  [[nodiscard]] Vector2 offsetMax() const;
  void setOffsetMax(Vector2 v);

  // The rectangle in local space, around the pivot. Kept until the layout changes, since
  // every child's local position reads it.
  [[nodiscard]] Rect rect() const;
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  [[nodiscard]] std::array<Vector3, 4> GetWorldCorners() const;

  [[nodiscard]] Vector3 localPosition() const override;
  void setLocalPosition(Vector3 p) override;

  RectTransform() { isRect_ = true; }
  // Takes over the values of the plain transform it replaces.
  void CopyFrom(const Transform& plain);

 private:
  // A value the rectangle depends on: the rectangles below and every world value below move.
  void SetLayout(Vector2& member, Vector2 v) {
    if (v == member) return;
    member = v;
    LayoutChanged();
  }
  void LayoutChanged() {
    MarkLayoutDirty();
    MarkDirty();
  }
  [[nodiscard]] Rect ParentRect() const;
  [[nodiscard]] Vector2 AnchorReference() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{};
  Vector2 sizeDelta_{100, 100};
  float z_ = 0;
  mutable Rect rect_{};
};

}  // namespace Stage
