/*
 * Fits the object's own rectangle to its measured minimum or preferred size, one axis per
 * SetLayout call, while enabling and disabling only ask for a rebuild.
 */
#include "stage/ui/ContentSizeFitter.h"

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/ui/LayoutRebuilder.h"
#include "stage/ui/LayoutUtility.h"

namespace Stage {

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& t) {
  t.Base<Behaviour>()
      .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
      .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

// Axis 0 is horizontal and any other value vertical; an unconstrained axis keeps its size.
void ContentSizeFitter::SetLayout(int axis) {
  RectTransform* rect = sceneObject().rectTransform();
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  if (!rect || fit == FitMode::Unconstrained) return;
  const LayoutSizes sizes = LayoutUtility::GetSizes(*rect, axis);
  rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                  fit == FitMode::MinSize ? sizes.min : sizes.preferred);
}

void ContentSizeFitter::OnEnable() {
  if (RectTransform* r = sceneObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}
// Nothing here restores an earlier size, so the last fitted one stays unless the rebuild changes
// it.
void ContentSizeFitter::OnDisable() {
  if (RectTransform* r = sceneObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

}  // namespace Stage
