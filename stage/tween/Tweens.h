#pragma once
// Making tweens on the running app's tweening engine: one call per kind of value.
//
//   Tweens::LocalPosition(tile.transform(), slot, 0.3f).SetEase(Ease::OutBack).OnComplete(land);
//   Tweens::NewSequence().Append(Tweens::Scale(icon, 1.2f, 0.1f)).Append(Tweens::Scale(icon, 1, 0.1f));
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "stage/object/Ref.h"
#include "stage/tween/Tween.h"
#include "stage/tween/TweenEngine.h"

namespace Stage {

class Transform;
class RectTransform;

namespace Tweens {

// The current app's engine (made on first use).
[[nodiscard]] TweenEngine& Engine();
void SetCapacity(int tweens, int sequences);

// Transform values. The transform is the target: destroying it ends the tween quietly.
Tween Position(Transform& target, Vector3 to, float duration);
Tween LocalPosition(Transform& target, Vector3 to, float duration);
Tween AnchoredPosition(RectTransform& target, Vector2 to, float duration);
Tween Scale(Transform& target, Vector3 to, float duration);
Tween Scale(Transform& target, float uniform, float duration);
Tween Rotation(Transform& target, Quaternion to, float duration);
Tween LocalRotation(Transform& target, Quaternion to, float duration);
// Euler angles in degrees, interpolated as numbers: 0 to 360 is one full turn.
Tween EulerAngles(Transform& target, Vector3 to, float duration);
Tween LocalEulerAngles(Transform& target, Vector3 to, float duration);

// The value type a getter yields.
template <class Getter>
using GetterValue = std::remove_cvref_t<std::invoke_result_t<Getter&>>;

// Any float, Vector2, Vector3, Color or Quaternion reached through a getter and a setter.
// `target` (may be null) gives liveness: once it is destroyed the tween ends quietly.
template <class Getter, class Setter>
requires TweenableValue<GetterValue<Getter>> && std::invocable<Setter&, GetterValue<Getter>> Tween
Value(Ref<Object> target, Getter get, Setter set, std::type_identity_t<GetterValue<Getter>> to, float duration) {
  using T = GetterValue<Getter>;
  return Engine().CreateValueTween(
      std::move(target), TweenValueKind<T>::kind, [get]() mutable { return TweenValue::Of(get()); },
      [set](const TweenValue& v) mutable { set(ValueAs<T>(v)); }, TweenValue::Of(to), duration);
}

// A plain number from `from` to `to`, handed to `set` every frame.
template <class Setter>
requires std::invocable<Setter&, float> Tween Number(float from, float to, float duration, Setter set) {
  Tween tween = Engine().CreateValueTween(
      nullptr, TweenValueType::Float, nullptr, [set](const TweenValue& v) mutable { set(v.AsFloat()); },
      TweenValue::Of(to), duration);
  return tween.StartAt(from);
}

// Colour of a graphic (or anything with a colour), through its getter and setter.
template <class Getter, class Setter>
requires std::same_as<GetterValue<Getter>, Color> && std::invocable<Setter&, Color> Tween Tint(Ref<Object> target,
                                                                                               Getter get, Setter set,
                                                                                               Color to,
                                                                                               float duration) {
  return Value(std::move(target), std::move(get), std::move(set), to, duration);
}

// Only the alpha of a colour reached through a getter and a setter.
template <class Getter, class Setter>
requires std::same_as<GetterValue<Getter>, Color> && std::invocable<Setter&, Color> Tween Fade(Ref<Object> target,
                                                                                               Getter get, Setter set,
                                                                                               float alpha,
                                                                                               float duration) {
  return Value(
      std::move(target), [get]() mutable { return get().a; },
      [get, set](float a) mutable {
        Color c = get();
        c.a = a;
        set(c);
      },
      alpha, duration);
}

Sequence NewSequence();

// Kills the running tweens and sequences of `target`; returns how many.
int KillTweensOf(const Object& target, bool complete = false);
[[nodiscard]] bool IsTweening(const Object& target);

}  // namespace Tweens
}  // namespace Stage
