#pragma once
// The sizes a rectangle asks of a layout, along one axis (0 horizontal, 1 vertical).
//
// A layout group on the object answers for its children; a layout element overrides what it
// sets. A rectangle with neither asks for nothing (0, 0, 0): a group that controls its size
// gives it only flexible room. (A group that does not control a child's size takes the size
// the child has.)
namespace Stage {

class RectTransform;

struct LayoutSizes {
  float min = 0;
  float preferred = 0;  // never below min
  float flexible = 0;
};

namespace LayoutUtility {

[[nodiscard]] LayoutSizes GetSizes(const RectTransform& rect, int axis);
[[nodiscard]] inline float GetMinSize(const RectTransform& rect, int axis) { return GetSizes(rect, axis).min; }
[[nodiscard]] inline float GetPreferredSize(const RectTransform& rect, int axis) {
  return GetSizes(rect, axis).preferred;
}
[[nodiscard]] inline float GetFlexibleSize(const RectTransform& rect, int axis) {
  return GetSizes(rect, axis).flexible;
}
// Whether a layout group leaves this child out (inactive, or its layout element says so).
[[nodiscard]] bool IgnoresLayout(const RectTransform& rect);

}  // namespace LayoutUtility
}  // namespace Stage
