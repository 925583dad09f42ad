#include "effects/CoinFlyAnimObj.h"

#include <algorithm>

#include "effects/CoinsFlyAnimCtrl.h"
#include "stage/math/SmoothDamp.h"
#include "stage/routine/Wait.h"
#include "stage/time/Time.h"

namespace Game::SimpleEffect::CoinsEffect {

CoinFlyAnimObj::CoinFlyAnimObj(CoinsFlyAnimCtrl& animCtrl, Stage::SceneObject& obj)
    : _animCtrl(animCtrl), _obj(obj), _rect(obj.transform()) {
  obj.SetActive(true);
}

void CoinFlyAnimObj::Start(std::shared_ptr<CoinFlyOnceAnim> onceAnim, int delay) {
  _onceAnim = std::move(onceAnim);
  if (_rect) {
    _rect->setLocalPosition(_onceAnim->StartPos);
    _rect->setLocalScale(_onceAnim->StartScale);
  }
  _animRunning = true;
  ++_starts;
  if (_animCtrl) _flight = _animCtrl->StartRoutine(Fly(delay));
  // An inactive controller runs no routine: the coin does not fly and stays free.
  if (!_flight.valid()) {
    _animRunning = false;
    if (_obj) _obj->SetActive(false);
  }
}

void CoinFlyAnimObj::Reset() {
  if (_animCtrl && !_flight.isDone()) _animCtrl->StopRoutine(_flight);
  _flight = {};
  if (_obj) _obj->SetActive(false);
  _animRunning = false;
}

Stage::Routine CoinFlyAnimObj::Fly(int delay) {
  // The burst stays alive while its coins fly, whatever becomes of the controller's list.
  const std::shared_ptr<CoinFlyOnceAnim> burst = _onceAnim;
  const float delaySeconds = static_cast<float>(delay) / 1000.0f;
  const std::uint64_t start = _starts;
  if (delay > 0) {
    if (_obj) _obj->SetActive(false);
    co_await Stage::WaitForSeconds{static_cast<double>(delaySeconds)};
  }
  if (!_obj || !_rect) co_return;
  _obj->SetActive(true);

  // Scatter: a smoothed offset eases out to the scatter offset; the coin moves by its change.
  Stage::Vector3 offset{}, velocity{};
  for (float elapsed = 0; elapsed < _expansionDuration;) {
    co_await Stage::FixedStep{};
    if (!_rect) co_return;
    const float step = Stage::Time::fixedDeltaTime();
    elapsed += step;
    const Stage::Vector3 next{Stage::SmoothDamp(offset.x, _expansionTarPos.x, velocity.x, _expansionDuration, step),
                              Stage::SmoothDamp(offset.y, _expansionTarPos.y, velocity.y, _expansionDuration, step),
                              Stage::SmoothDamp(offset.z, _expansionTarPos.z, velocity.z, _expansionDuration, step)};
    _rect->setLocalPosition(_rect->localPosition() + (next - offset));
    offset = next;
  }

  // Pull: a straight line to the target at the pull speed, no longer than the pull limit.
  const Stage::Vector3 from = _rect->localPosition();
  const Stage::Vector3 fromScale = _rect->localScale();
  const float speed = _animSpeed > 0 ? _animSpeed : 1;
  const float duration =
      std::min(_maxTargetDuration, Stage::Vector3::Distance(from, burst->TargetPos) / speed + delaySeconds);
  for (float t = 0; t < duration;) {
    co_await Stage::FixedStep{};
    if (!_rect) co_return;
    t += Stage::Time::fixedDeltaTime();
    const float f = std::min(t / duration, 1.0f);
    _rect->setLocalPosition(Stage::Vector3::Lerp(from, burst->TargetPos, f));
    _rect->setLocalScale(Stage::Vector3::Lerp(fromScale, burst->TargetScale, f));
  }
  _rect->setLocalPosition(burst->TargetPos);
  _rect->setLocalScale(burst->TargetScale);

  // Arrival: the call, then the coin is free and hidden. The handle goes first, so a reset
  // made by the call does not stop this very routine under its own feet; a burst the call
  // started with this coin keeps it.
  _flight = {};
  if (burst->_animPointCallBack) burst->_animPointCallBack(1);
  if (_starts != start) co_return;
  _animRunning = false;
  if (_obj) _obj->SetActive(false);
}

}  // namespace Game::SimpleEffect::CoinsEffect
