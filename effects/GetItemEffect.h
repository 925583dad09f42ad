#pragma once
// An item flying to one of several fixed points, which then plays its own tween animation.
#include <cstdint>
#include <functional>
#include <vector>

#include "stage/anim/TweenAnimation.h"
#include "stage/core/Behaviour.h"
#include "stage/core/Transform.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::SimpleEffect {

class GetItemEffect : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "GetItemEffect";
  static void Reflect(Stage::TypeBuilder<GetItemEffect>& t);

  Stage::Ref<Stage::Transform> effect;                   // the flying object
  std::vector<Stage::Ref<Stage::Transform>> points;      // the destinations
  std::vector<Stage::Ref<Stage::TweenAnimation>> items;  // one per destination
  float moveDuration = 0.5f;                             // seconds

  // Flies `effect` from its parent's origin to `points[index]`, then hides it, restarts
  // `items[index]` and calls `callBack`. An index outside either list is logged and ignored.
  void Move(std::int32_t index, std::function<void()> callBack);

  void OnEnable() override;
};

}  // namespace Game::SimpleEffect
