/*
 * Forwards tween requests to the current app's TweenEngine and keeps no tween state of its own.
 * Transform tweens send an end value and the property to drive, but no start value. The packed
 * lanes carry no type, so property and packed type must agree: Vector2 for AnchoredPosition,
 * Quaternion for the two rotations, Vector3 for the others.
 */
#include "stage/tween/Tweens.h"

#include "stage/core/RectTransform.h"
#include "stage/core/Transform.h"

namespace Stage::Tweens {

// Looked up on each call rather than cached, so calls follow whichever app is current.
TweenEngine& Engine() { return App::Current().Module<TweenEngine>(); }

void SetCapacity(int tweens, int sequences) { Engine().SetCapacity(tweens, sequences); }

Tween Position(Transform& target, Vector3 to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::Position, TweenValue::Of(to), duration);
}

Tween LocalPosition(Transform& target, Vector3 to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::LocalPosition, TweenValue::Of(to), duration);
}

Tween AnchoredPosition(RectTransform& target, Vector2 to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::AnchoredPosition, TweenValue::Of(to), duration);
}

Tween Scale(Transform& target, Vector3 to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::Scale, TweenValue::Of(to), duration);
}

// A uniform 1.2 becomes the end value {1.2, 1.2, 1.2}.
Tween Scale(Transform& target, float uniform, float duration) {
  return Scale(target, Vector3{uniform, uniform, uniform}, duration);
}

Tween Rotation(Transform& target, Quaternion to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::Rotation, TweenValue::Of(to), duration);
}

Tween LocalRotation(Transform& target, Quaternion to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::LocalRotation, TweenValue::Of(to), duration);
}

// Packed as plain degrees because a quaternion end value cannot tell 360 from 0, and a full turn
// would be lost.
Tween EulerAngles(Transform& target, Vector3 to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::EulerAngles, TweenValue::Of(to), duration);
}

Tween LocalEulerAngles(Transform& target, Vector3 to, float duration) {
  return Engine().CreateTransformTween(target, TweenProperty::LocalEulerAngles, TweenValue::Of(to), duration);
}

Sequence NewSequence() { return Engine().CreateSequence(); }

int KillTweensOf(const Object& target, bool complete) { return Engine().KillTweensOf(target, complete); }

bool IsTweening(const Object& target) { return Engine().IsTweening(target); }

}  // namespace Stage::Tweens
