/*
 * Computes a rectangle and local position from anchors, pivot, anchored position and size. The
 * local position is never stored: it is the anchor reference in the parent's rectangle plus the
 * anchored position, so it follows when the parent's layout changes. Setters that alter the
 * rectangle mark both layout and transform dirty, while those that only move it mark the transform
 * alone. The rectangle is recomputed on the next read after a layout change.
 */
#include "stage/core/RectTransform.h"

#include "stage/core/SceneObject.h"

namespace Stage {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
  // Laid-out objects are stored by anchors; their local position follows from the parent.
  t.Base<Transform>(false)
      .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
      .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
      .Property("pivot", &RectTransform::pivot, &RectTransform::setPivot)
      .Property("anchoredPosition", &RectTransform::anchoredPosition3D, &RectTransform::setAnchoredPosition3D)
      .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
      .Property("localScale", &Transform::localScale, &Transform::setLocalScale)
      // Scripts see the anchored position in two dimensions; files keep the third.
      .ScriptProperty("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
      .ScriptProperty("anchoredPosition3D", &RectTransform::anchoredPosition3D, &RectTransform::setAnchoredPosition3D)
      .ScriptProperty("offsetMin", &RectTransform::offsetMin, &RectTransform::setOffsetMin)
      .ScriptProperty("offsetMax", &RectTransform::offsetMax, &RectTransform::setOffsetMax)
      .ScriptProperty("rect", &RectTransform::rect);
}

void RectTransform::setAnchoredPosition3D(Vector3 v) {
  if (Vector2{v.x, v.y} == anchoredPosition_ && v.z == z_) return;
  anchoredPosition_ = {v.x, v.y};
  z_ = v.z;
  MarkDirty();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

// Moves the lower-left corner and leaves the upper-right in place. On one axis with position 0,
// size 100 and pivot 0.5, going from -50 to -30 gives size 80 and position 10, so the other corner
// is still at 10 + 40 = 50.
void RectTransform::setOffsetMin(Vector2 v) {
  const Vector2 offset = v - offsetMin();
  if (offset == Vector2{}) return;
  sizeDelta_ -= offset;
  anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
  LayoutChanged();
}

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// The mirror case, with the lower-left corner fixed: the position moves by the pivot's share of
// the growth. From 50 to 70 with the same start, size becomes 120 and position 10, and the lower
// corner stays at 10 - 60 = -50.
void RectTransform::setOffsetMax(Vector2 v) {
  const Vector2 offset = v - offsetMax();
  if (offset == Vector2{}) return;
  sizeDelta_ += offset;
  anchoredPosition_ += Vector2::Scale(offset, pivot_);
  LayoutChanged();
}

// Without a parent, or under a plain transform, an empty rectangle is used.
Rect RectTransform::ParentRect() const {
  const Transform* p = parent();
  const RectTransform* rect = p ? p->asRect() : nullptr;
  return rect ? rect->rect() : Rect{};
}

Rect RectTransform::rect() const {
  if (layoutDirty_) {
    const Rect parentRect = ParentRect();
    // The anchors' span of the parent plus sizeDelta: a parent 800 wide, anchors 0 to 1 and a
    // delta of -20 give 780, and with pivot 0.5 the rectangle starts at -390.
    const Vector2 size = Vector2::Scale(parentRect.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    layoutDirty_ = false;
  }
  return rect_;
}

// The point between the anchors chosen by the pivot, in the parent's local space. With a parent
// spanning -400 to 400, anchors 0.25 to 0.75 and pivot 0, it is -400 + 800 * 0.25 = -200.
Vector2 RectTransform::AnchorReference() const {
  const Rect parentRect = ParentRect();
  const Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return parentRect.min() + Vector2::Scale(parentRect.size(), anchor);
}

Vector3 RectTransform::localPosition() const {
  const Vector2 p = AnchorReference() + anchoredPosition_;
  return {p.x, p.y, z_};
}

void RectTransform::setLocalPosition(Vector3 p) {
  // The inverse of localPosition: only the distance from the anchor reference is kept.
  const Vector2 anchored = Vector2{p.x, p.y} - AnchorReference();
  if (anchored == anchoredPosition_ && p.z == z_) return;
  anchoredPosition_ = anchored;
  z_ = p.z;
  MarkDirty();
}

// Solves the size formula of rect for sizeDelta on one axis. For a size of 300 in a parent 800
// wide with anchors 0 to 0.5, the delta is 300 - 400 = -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const Vector2 parentSize = ParentRect().size();
  Vector2 delta = sizeDelta_;
  if (axis == Axis::Horizontal)
    delta.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
  else
    delta.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
  setSizeDelta(delta);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = rect();
  return {TransformPoint({r.x, r.y, 0}), TransformPoint({r.x, r.y + r.height, 0}),
          TransformPoint({r.x + r.width, r.y + r.height, 0}), TransformPoint({r.x + r.width, r.y, 0})};
}

void RectTransform::CopyFrom(const Transform& plain) {
  localRotation_ = plain.localRotation();
  localScale_ = plain.localScale();
  const Vector3 p = plain.localPosition();
  anchoredPosition_ = {p.x, p.y};
  z_ = p.z;
  // The members were written directly, past the setters, so both kinds of cached value must be
  // invalidated here.
  MarkDirty();
  MarkLayoutDirty();
}

}  // namespace Stage
