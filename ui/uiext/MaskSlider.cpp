/*
 * Sizes a stretched mask from a value: root width 200 and 0.25 give -150.
 */
#include "ui/uiext/MaskSlider.h"

namespace Framework::UIExt {

void MaskSlider::SetValue(float value) {
  _value = value;
  if (!root || !mask) return;
  const float width = root->rect().width;
  mask->setSizeDelta({width * value - width, mask->sizeDelta().y});
}

}  // namespace Framework::UIExt
