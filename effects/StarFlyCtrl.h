#pragma once
// Up to three stars popping up one after another around a point, flying to another and
// bursting there, with a call as each one arrives.
#include <array>
#include <functional>
#include <optional>

#include "effects/ParticleEffect.h"
#include "effects/StarCtrl.h"
#include "framework/pool/SimplePool.h"
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::Effects {

class StarFlyCtrl : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "StarFlyCtrl";
  static void Reflect(Stage::TypeBuilder<StarFlyCtrl>& t);
  static constexpr int MAX_STARS = 3;

  Stage::Ref<Stage::RectTransform> root;  // the stars go under it
  Stage::Ref<StarCtrl> star;              // the star template
  Stage::Ref<ParticleEffect> effect;      // played as each star arrives
  float moveSpeed = 1000;                 // units a second

  // `count` stars (at most three) from near `startPos` to `endPos`; `callBack(i)` as star i
  // arrives.
  void EmitStar(int count, Stage::Vector2 startPos, Stage::Vector2 endPos, std::function<void(int)> callBack);

  [[nodiscard]] const std::array<Stage::Ref<StarCtrl>, MAX_STARS>& stars() const { return _starArray; }

  void Awake() override;

 private:
  Framework::Pool::SimplePool<StarCtrl>* Pool();

  std::optional<Framework::Pool::SimplePool<StarCtrl>> _pool;
  std::array<Stage::Ref<StarCtrl>, MAX_STARS> _starArray;
};

}  // namespace Game::Effects
