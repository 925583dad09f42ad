/*
 * Drives one star through two rects: `baseRect` carries its position, `body` its turn and size, so
 * flight and scaling can run at once without writing the same transform. The animating methods
 * return their tween so that the caller can sequence, delay or re-ease it. A missing rect yields
 * an empty tween.
 */
#include "effects/StarCtrl.h"

#include "stage/random/Random.h"
#include "stage/tween/Tweens.h"

namespace Game::Effects {

void StarCtrl::Reflect(Stage::TypeBuilder<StarCtrl>& t) {
  t.Base<Stage::Behaviour>()
      .Field("baseObj", &StarCtrl::baseObj)
      .Field("baseRect", &StarCtrl::baseRect)
      .Field("body", &StarCtrl::body)
      .Field("appearTime", &StarCtrl::appearTime)
      .Method("Show", &StarCtrl::Show)
      .Method("Hide", &StarCtrl::Hide);
}

void StarCtrl::SetParent(Stage::Transform& root) {
  Stage::Transform& own = transform();
  own.SetParent(&root, false);
  // The local values are reset after the parent changes because they are relative to the new
  // parent.
  own.setLocalPosition(Stage::Vector3::zero());
  own.setLocalRotation(Stage::Quaternion::identity());
  own.setLocalScale(Stage::Vector3::one());
}

Stage::Tween StarCtrl::RandomStart(Stage::Vector2 startPos) {
  const int a = Stage::Random::Range(-50, 50);
  const int b = Stage::Random::Range(-50, 100);
  // The vertical range reaches further up than down, so stars tend to appear above `startPos`.
  if (baseRect) baseRect->setAnchoredPosition(startPos + Stage::Vector2{static_cast<float>(a), static_cast<float>(b)});
  const int c = Stage::Random::Range(-60, 60);
  const float s = Stage::Random::Range(0.5f, 0.7f);
  if (!body) return {};
  body->setLocalRotation(Stage::Quaternion::Euler(0, 0, static_cast<float>(c)));
  // Zero width and height keep the star unseen until the tween starts, even when it waits its turn
  // in a sequence.
  body->setLocalScale({0, 0, 1});
  return Stage::Tweens::Scale(*body, Stage::Vector3{s, s, 1}, appearTime).SetEase(Stage::Ease::InQuart);
}

Stage::Tween StarCtrl::Move(Stage::Vector2 end, float time, std::function<void()> callBack) {
  // Without a rect there is no flight, and `callBack` is not called.
  if (!baseRect) return {};
  // Being speed-based, the tween reads `time` as units per second: 500 units at 1000 take half a
  // second.
  Stage::Tween tween = Stage::Tweens::LocalPosition(*baseRect, Stage::Vector3{end.x, end.y, 0}, time)
                           .SetSpeedBased()
                           .SetEase(Stage::Ease::InQuad);
  if (callBack) tween.OnComplete(std::move(callBack));
  return tween;
}

Stage::Tween StarCtrl::DoScale(Stage::Vector3 scale, float time) {
  if (!body) return {};
  // Linear is only a starting choice; a caller can set another ease on the returned tween, as
  // StarFlyCtrl does.
  return Stage::Tweens::Scale(*body, scale, time).SetEase(Stage::Ease::Linear);
}

void StarCtrl::Show() {
  if (baseObj) baseObj->SetActive(true);
}

void StarCtrl::Hide() {
  if (baseObj) baseObj->SetActive(false);
}

}  // namespace Game::Effects
