/*
 * Answers what a rectangle asks for along one axis and whether its parent group skips it. Sizes
 * start at zero, come from the object's layout group if there is one, and are then overridden by
 * its layout element.
 */
#include "stage/ui/LayoutUtility.h"

#include <algorithm>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/ui/LayoutElement.h"
#include "stage/ui/LayoutGroup.h"

namespace Stage::LayoutUtility {

namespace {

// Looks at the component's own enabled flag, where the rebuilder's namesake asks for
// isActiveAndEnabled.
template <class T>
const T* Enabled(const SceneObject& object) {
  for (const auto& c : object.components())
    if (const auto* t = dynamic_cast<const T*>(c.get()); t && t->IsAlive() && t->enabled()) return t;
  return nullptr;
}

}  // namespace

LayoutSizes GetSizes(const RectTransform& rect, int axis) {
  const SceneObject& object = rect.sceneObject();
  LayoutSizes sizes;
  if (const LayoutGroup* group = Enabled<LayoutGroup>(object)) sizes = group->CalculateSizes(axis);
  if (const LayoutElement* e = Enabled<LayoutElement>(object)) {
    const float min = axis == 0 ? e->minWidth : e->minHeight;
    const float preferred = axis == 0 ? e->preferredWidth : e->preferredHeight;
    const float flexible = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    // Zero counts as set and replaces the group's value; only negatives leave it alone.
    if (min >= 0) sizes.min = min;
    if (preferred >= 0) sizes.preferred = preferred;
    if (flexible >= 0) sizes.flexible = flexible;
  }
  // An element minimum of 120 over a group's preferred 100 raises preferred to 120.
  sizes.preferred = std::max(sizes.min, sizes.preferred);
  return sizes;
}

bool IgnoresLayout(const RectTransform& rect) {
  const SceneObject& object = rect.sceneObject();
  if (!object.activeSelf()) return true;
  const LayoutElement* e = Enabled<LayoutElement>(object);
  return e && e->ignoreLayout;
}

}  // namespace Stage::LayoutUtility
