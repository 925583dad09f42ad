/*
 * Holds what concrete layout groups share: choosing the children that take part, finding where
 * aligned content starts and pinning a child in place. Switching a group on or off only marks its
 * layout. Children move when LayoutRebuilder calls SetLayout, or at once through Rebuild.
 */
#include "stage/ui/LayoutGroup.h"

#include "stage/core/SceneObject.h"
#include "stage/ui/LayoutRebuilder.h"

namespace Stage {

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& t) {
  t.Base<Behaviour>()
      .Field("padding", &LayoutGroup::padding)
      .Field("childAlignment", &LayoutGroup::childAlignment)
      .Method("MarkForRebuild", &LayoutGroup::MarkForRebuild)
      .Method("Rebuild", &LayoutGroup::Rebuild);
}

void LayoutGroup::MarkForRebuild() {
  if (RectTransform* r = sceneObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void LayoutGroup::Rebuild() {
  if (RectTransform* r = sceneObject().rectTransform()) LayoutRebuilder::ForceRebuildLayoutImmediate(*r);
}

void LayoutGroup::OnEnable() { MarkForRebuild(); }
void LayoutGroup::OnDisable() { MarkForRebuild(); }

std::vector<RectTransform*> LayoutGroup::RectChildren() const {
  std::vector<RectTransform*> children;
  for (const auto& child : sceneObject().children()) {
    RectTransform* r = child->rectTransform();
    if (r && !LayoutUtility::IgnoresLayout(*r)) children.push_back(r);
  }
  return children;
}

// The anchor counts row by row, three to a row: value 5 gives 5 % 3 = 2, so 1 across, and 5 / 3 =
// 1, so 0.5 down.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int anchor = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(anchor % 3) * 0.5f : static_cast<float>(anchor / 3) * 0.5f;
}

// Width 200 with padding 10 left and 20 right leaves 170; centred content of 70 starts at 10 + 100
// * 0.5 = 60. Content longer than the room makes the difference negative, so centred content
// spills over both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
  const Vector2 size = rect().rect().size();
  const float available = (axis == 0 ? size.x : size.y) - static_cast<float>(Padding(axis));
  const float start = static_cast<float>(axis == 0 ? padding.left : padding.top);
  return start + (available - requiredSpace) * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  if (size < 0) size = axis == 0 ? child.rect().width : child.rect().height;  // before the anchors move
  child.setAnchorMin({0, 1});
  child.setAnchorMax({0, 1});
  Vector2 sizeDelta = child.sizeDelta();
  Vector2 position = child.anchoredPosition();
  if (axis == 0) {
    sizeDelta.x = size;
    position.x = pos + size * child.pivot().x;
  } else {
    sizeDelta.y = size;
    // Y grows upwards, so distance from the top is negated: pos 10, size 40 and pivot 0.5 give
    // -30.
    position.y = -pos - size * (1 - child.pivot().y);
  }
  child.setSizeDelta(sizeDelta);
  child.setAnchoredPosition(position);
}

}  // namespace Stage
