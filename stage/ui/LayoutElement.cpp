/*
 * Exposes the element's layout fields to reflection and marks the surrounding layout when the
 * element is switched on or off.
 */
#include "stage/ui/LayoutElement.h"

#include "stage/core/SceneObject.h"
#include "stage/ui/LayoutRebuilder.h"

namespace Stage {

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& t) {
  t.Base<Behaviour>()
      .Field("ignoreLayout", &LayoutElement::ignoreLayout)
      .Field("minWidth", &LayoutElement::minWidth)
      .Field("minHeight", &LayoutElement::minHeight)
      .Field("preferredWidth", &LayoutElement::preferredWidth)
      .Field("preferredHeight", &LayoutElement::preferredHeight)
      .Field("flexibleWidth", &LayoutElement::flexibleWidth)
      .Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

// LayoutUtility reads an element only while it is enabled, so switching it changes the sizes the
// parent group sees. An object without a rectangle has nothing to mark.
void LayoutElement::OnEnable() {
  if (RectTransform* r = sceneObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}
void LayoutElement::OnDisable() {
  if (RectTransform* r = sceneObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

}  // namespace Stage
