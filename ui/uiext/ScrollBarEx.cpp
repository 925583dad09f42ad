/*
 * Sets the bar's size directly or through a tween, holding one handle so that a new value replaces
 * a run under way.
 */
#include "ui/uiext/ScrollBarEx.h"

#include "stage/core/SceneObject.h"
#include "stage/tween/Tweens.h"

namespace Framework::UIExt {

void ScrollBarEx::Awake() {
  if (!bar) bar = Stage::Ref<Stage::Scrollbar>(sceneObject().GetComponent<Stage::Scrollbar>());
}

void ScrollBarEx::SetVal(float val, bool doneAnim) {
  Stage::Scrollbar* scrollbar = bar.get();
  if (!scrollbar) return;
  // Needed for a direct set too, or the old tween would overwrite it.
  tween_.Kill();
  if (!doneAnim) return scrollbar->setSize(val);
  // The callbacks test this reference at each call, in case the bar goes away mid-tween.
  Stage::Ref<Stage::Scrollbar> target = bar;
  tween_ = Stage::Tweens::Value(
               Stage::Ref<Stage::Object>(scrollbar), [target] { return target ? target->size() : 0.f; },
               [target](float size) {
                 if (target) target->setSize(size);
               },
               val, duration)
               .SetEase(Stage::Ease::InSine)
               .OnKill([this] { tween_ = {}; });
}

}  // namespace Framework::UIExt
