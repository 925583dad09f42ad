/*
 * Tweens a transform between its resting scale and a multiple of it as pointers press and release.
 * Start captures both scales, and until it has run presses change nothing.
 */
#include "ui/uiext/PressScale.h"

#include "stage/tween/Tweens.h"

namespace Framework {

void PressScale::Reflect(Stage::TypeBuilder<PressScale>& t) {
  t.Base<Stage::Behaviour>()
      .Field("scale", &PressScale::scale)
      .Field("trans", &PressScale::trans)
      .Field("pressDownDuration", &PressScale::pressDownDuration)
      .Field("pressUpDuration", &PressScale::pressUpDuration)
      .Field("ease", &PressScale::ease);
}

void PressScale::Awake() {
  if (!trans) trans = Stage::Ref<Stage::Transform>(transform());
}

void PressScale::Start() {
  if (!trans) return;
  _initScale = trans->localScale();
  // A resting scale of 2 with a factor of 0.85 gives 1.7.
  _desScale = {_initScale.x * scale.x, _initScale.y * scale.y, _initScale.z * scale.z};
  _init = true;
}

void PressScale::TweenTo(Stage::Vector3 to, float duration) {
  // A quick release would otherwise leave two tweens driving the same scale.
  tween_.Kill();
  if (!_init || !trans) return;
  tween_ = Stage::Tweens::Scale(*trans, to, duration).SetEase(ease);
}

void PressScale::OnPointerDown(Stage::PointerEventData& /*event*/) { TweenTo(_desScale, pressDownDuration); }

void PressScale::OnPointerUp(Stage::PointerEventData& /*event*/) { TweenTo(_initScale, pressUpDuration); }

// Switched off mid-press, it must not stay shrunk.
void PressScale::OnDisable() {
  // The tween has to stop first, or it could overwrite the restored scale.
  tween_.Kill();
  if (_init && trans) trans->setLocalScale(_initScale);
}

}  // namespace Framework
