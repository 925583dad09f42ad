#pragma once
// Sets a scroll bar's handle size, at once or eased over a short tween (a progress bar).
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/tween/Tween.h"
#include "stage/ui/Scrollbar.h"

namespace Framework::UIExt {

class ScrollBarEx : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "ScrollBarEx";
  static void Reflect(Stage::TypeBuilder<ScrollBarEx>& t) {
    t.Base<Stage::Behaviour>().Field("bar", &ScrollBarEx::bar).Field("duration", &ScrollBarEx::duration);
  }

  Stage::Ref<Stage::Scrollbar> bar;  // unset: the one on this object
  float duration = 0.3f;

  void Awake() override;
  void OnDestroy() override { tween_.Kill(); }
  // With `doneAnim` the size eases (in-sine) from where it is to `val` over `duration`.
  void SetVal(float val, bool doneAnim);

 private:
  Stage::Tween tween_;
};

}  // namespace Framework::UIExt
