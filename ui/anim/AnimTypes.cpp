/*
 * Asks for the type of each view animator, which gets it registered, starting with their common
 * base and including the engine's own animation types.
 */
#include "ui/anim/AnimTypes.h"

#include "stage/anim/AnimTypes.h"
#include "ui/anim/DefaultUIAnimator.h"
#include "ui/anim/LegacyAnimation.h"
#include "ui/anim/UIAnimation.h"
#include "ui/anim/UIAnimator.h"

namespace Framework::UI::UIAnim {

void RegisterAnimTypes() {
  (void)Stage::TypeOf<UIAnimatorBase>();
  Stage::RegisterAnimTypes();
  (void)Stage::TypeOf<DefaultUIAnimator>();
  (void)Stage::TypeOf<UIAnimation>();
  (void)Stage::TypeOf<UIAnimator>();
  (void)Stage::TypeOf<Anim::LegacyAnimation>();
}

}  // namespace Framework::UI::UIAnim
