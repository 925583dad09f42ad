#pragma once
// One coin of the coin flight: scatters from the burst's start, then is pulled to the target.
#include <cstdint>
#include <memory>

#include "effects/CoinFlyOnceAnim.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/object/Ref.h"
#include "stage/routine/Routine.h"
#include "stage/routine/RoutineHandle.h"

namespace Game::SimpleEffect::CoinsEffect {

class CoinsFlyAnimCtrl;

class CoinFlyAnimObj {
 public:
  // Shows the coin object.
  CoinFlyAnimObj(CoinsFlyAnimCtrl& animCtrl, Stage::SceneObject& obj);

  // Places the coin at the burst's start and runs its flight on the controller, after `delay`
  // milliseconds.
  void Start(std::shared_ptr<CoinFlyOnceAnim> onceAnim, int delay);
  // Hides the coin and ends its flight without a call: it is free for the next burst.
  void Reset();

  [[nodiscard]] bool IsRunning() const { return _animRunning; }
  [[nodiscard]] Stage::SceneObject* obj() const { return _obj.get(); }

  Stage::Vector3 _expansionTarPos{};  // the scatter offset
  float _expansionDuration = 1;
  float _animSpeed = 1;
  float _maxTargetDuration = 1;

 private:
  Stage::Routine Fly(int delay);

  Stage::Ref<CoinsFlyAnimCtrl> _animCtrl;
  Stage::Ref<Stage::SceneObject> _obj;
  Stage::Ref<Stage::Transform> _rect;  // its rect transform (a plain transform moves as well)
  std::shared_ptr<CoinFlyOnceAnim> _onceAnim;
  bool _animRunning = false;
  Stage::RoutineHandle _flight;
  std::uint64_t _starts = 0;  // flights begun, so a flight knows when a later one took over
};

}  // namespace Game::SimpleEffect::CoinsEffect
