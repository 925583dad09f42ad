#include "ui/anim/AnimTypes.h"

#include "ui/anim/DefaultUIAnimator.h"

namespace Framework::UI::UIAnim {

void RegisterAnimTypes() {
  (void)Stage::TypeOf<UIAnimatorBase>();
  (void)Stage::TypeOf<DefaultUIAnimator>();
}

}  // namespace Framework::UI::UIAnim
