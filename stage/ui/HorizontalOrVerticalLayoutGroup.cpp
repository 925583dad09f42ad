/*
 * Measures and places children in a row or a column, one axis per call. On either axis the group
 * works along its line or across it: along, children's sizes add up and they share the room;
 * across, the largest child counts and each is placed on its own. Both CalculateSizes and
 * SetLayout read children through ChildSizes, so the totals and the slots cut from them agree.
 * SetLayout calls CalculateSizes again instead of relying on a stored result.
 */
#include "stage/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

namespace Stage {

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
  t.Base<LayoutGroup>()
      .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
      .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
      .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
      .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
      .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

LayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
  LayoutSizes sizes;
  if (Controls(axis)) {
    sizes = LayoutUtility::GetSizes(child, axis);
  } else {
    const Vector2 size = child.rect().size();
    // An uncontrolled child offers its present size as both min and preferred, so its slot is
    // never squeezed below that size.
    sizes.min = sizes.preferred = axis == 0 ? size.x : size.y;
  }
  // Raises the flexible size to 1 but leaves a larger one alone, so a child with 3 still gets
  // three times the share of a child with 1.
  if (Expands(axis)) sizes.flexible = std::max(sizes.flexible, 1.0f);
  return sizes;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::CalculateSizes(int axis) const {
  const float pad = static_cast<float>(Padding(axis));
  // True for the height of a row and for the width of a column.
  const bool across = isVertical() != (axis == 1);
  LayoutSizes total{pad, pad, 0};
  const std::vector<RectTransform*> children = RectChildren();
  for (const RectTransform* child : children) {
    const LayoutSizes s = ChildSizes(*child, axis);
    if (across) {
      total.min = std::max(s.min + pad, total.min);
      total.preferred = std::max(s.preferred + pad, total.preferred);
      total.flexible = std::max(s.flexible, total.flexible);
    } else {
      total.min += s.min + spacing;
      total.preferred += s.preferred + spacing;
      total.flexible += s.flexible;
    }
  }
  if (!across && !children.empty()) {
    // The loop added a gap after each child, and the last one has none: three children of 50 with
    // gaps of 10 come to 180, less 10. An empty group added no gap to take back.
    total.min -= spacing;
    total.preferred -= spacing;
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
  const Vector2 rectSize = rect().rect().size();
  const float size = axis == 0 ? rectSize.x : rectSize.y;
  const float inner = size - static_cast<float>(Padding(axis));
  const float alignment = AlignmentOnAxis(axis);
  const bool across = isVertical() != (axis == 1);
  const std::vector<RectTransform*> children = RectChildren();

  if (across) {
    for (RectTransform* child : children) {
      const LayoutSizes s = ChildSizes(*child, axis);
      // With 200 inside the padding, a child of min 50 and preferred 80 gets 80, or all 200 when
      // it is flexible.
      const float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
      const float start = StartOffset(axis, required);
      if (Controls(axis)) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        const float own = axis == 0 ? child->rect().width : child->rect().height;
        // Only the position is set, so the child keeps its size: one of 60 in a slot of 100 moves
        // in by 20 at an alignment of 0.5.
        SetChildAlongAxis(*child, axis, start + (required - own) * alignment);
      }
    }
    return;
  }

  const LayoutSizes total = CalculateSizes(axis);
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float perFlexible = 0;
  // The total already contains the padding, so it is compared with the full size and not with the
  // inner one.
  const float surplus = size - total.preferred;
  if (surplus > 0) {
    if (total.flexible == 0)
      pos = StartOffset(axis, total.preferred - static_cast<float>(Padding(axis)));
    else
      perFlexible = surplus / total.flexible;
  }
  // Between the min and the preferred sizes every child gets the same share.
  const float share =
      total.min != total.preferred ? std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f) : 0;
  for (RectTransform* child : children) {
    const LayoutSizes s = ChildSizes(*child, axis);
    // A total min of 100 and preferred of 200 in a size of 150 make the share 0.5, so a child of
    // min 20 and preferred 60 gets 40. Flexible room comes on top only when there is a surplus.
    const float slot = s.min + (s.preferred - s.min) * share + s.flexible * perFlexible;
    if (Controls(axis)) {
      SetChildAlongAxis(*child, axis, pos, slot);
    } else {
      const float own = axis == 0 ? child->rect().width : child->rect().height;
      SetChildAlongAxis(*child, axis, pos + (slot - own) * alignment);
    }
    // Moves on by the slot, not by the child's own size, so an uncontrolled child does not shift
    // its neighbours.
    pos += slot + spacing;
  }
}

}  // namespace Stage
