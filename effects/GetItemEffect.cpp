/*
 * Flies one shared object to a chosen point with a position tween and chains the follow-up to the
 * tween's completion. OnEnable hides the object, Move shows it, and the completion handler hides
 * it again.
 */
#include "effects/GetItemEffect.h"

#include "framework/logging/Debugger.h"
#include "stage/core/SceneObject.h"
#include "stage/tween/Tweens.h"

namespace Game::SimpleEffect {

using Framework::Debugger::Debugger;

void GetItemEffect::Reflect(Stage::TypeBuilder<GetItemEffect>& t) {
  t.Base<Stage::Behaviour>()
      .Field("effect", &GetItemEffect::effect)
      .Field("points", &GetItemEffect::points)
      .Field("items", &GetItemEffect::items)
      .Field("moveDuration", &GetItemEffect::moveDuration);
}

void GetItemEffect::OnEnable() {
  if (effect) effect->sceneObject().SetActive(false);
}

void GetItemEffect::Move(std::int32_t index, std::function<void()> callBack) {
  // The index comes from a script: one outside either list is refused, not read.
  if (index < 0 || static_cast<std::size_t>(index) >= points.size() ||
      static_cast<std::size_t>(index) >= items.size()) {
    Debugger::LogError("GetItemEffect.Move: index {0} is outside the {1} points and {2} items", index,
                       static_cast<std::int64_t>(points.size()), static_cast<std::int64_t>(items.size()));
    // A refused call does not run `callBack`. With 3 points and 2 items, index 2 is refused
    // although a point exists for it.
    return;
  }
  const Stage::Ref<Stage::Transform>& point = points[static_cast<std::size_t>(index)];
  if (!effect || !point) {
    Debugger::LogError("GetItemEffect.Move: no effect object or no point {0}", index);
    return;
  }
  // Every flight starts from the parent's origin, wherever the last one ended. The position is
  // reset before the object is shown, so it does not appear at the old spot.
  effect->setLocalPosition(Stage::Vector3::zero());
  effect->sceneObject().SetActive(true);
  const Stage::Ref<Stage::TweenAnimation> item = items[static_cast<std::size_t>(index)];
  // The handler captures copies of the references, not `this`, so it does not touch the component
  // when the flight ends.
  const Stage::Ref<Stage::Transform> flying = effect;
  Stage::Tweens::LocalPosition(*effect, point->localPosition(), moveDuration)
      .OnComplete([flying, item, callBack = std::move(callBack)] {
        // Hiding comes before `callBack`: a callback that starts the next Move shows the object
        // again, and hiding it afterwards would undo that.
        if (flying) flying->sceneObject().SetActive(false);
        if (item) item->Restart();
        if (callBack) callBack();
      });
}

}  // namespace Game::SimpleEffect
