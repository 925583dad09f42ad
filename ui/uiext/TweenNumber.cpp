#include "ui/uiext/TweenNumber.h"

#include <cmath>

#include "stage/tween/Tweens.h"

namespace Framework::Tweener {

TweenNumber::TweenNumber(CallBack callBack, float maxDuration)
    : _callBack(std::move(callBack)), _maxDuration(maxDuration) {}

TweenNumber::~TweenNumber() { _tweener.Kill(); }

void TweenNumber::Execute(float startValue, float endValue, float speed, std::function<void()> done) {
  if (!_tweener.IsPlaying()) _tempValue = startValue;
  _tweener.Kill();
  if (speed > 0) {
    const float t = std::fabs(endValue - startValue) / speed;
    _useSpeed = t < _maxDuration;
    _duration = _useSpeed ? speed : _maxDuration;
  } else {
    _useSpeed = false;
    _duration = _maxDuration;
  }
  // A number scripts made lives on while it runs, even if they dropped it.
  std::shared_ptr<TweenNumber> keep = weak_from_this().lock();
  TweenNumber* self = this;
  _tweener = Stage::Tweens::Number(_tempValue, endValue, _duration,
                                   [self, keep](float value) {
                                     self->_tempValue = value;
                                     if (self->_callBack) self->_callBack(value);
                                   })
                 .SetEase(Stage::Ease::Linear)
                 .SetSpeedBased(_useSpeed)
                 .OnComplete([done = std::move(done)] {
                   if (done) done();
                 })
                 .OnKill([self, keep] { self->_tweener = {}; });
}

void TweenNumber::Pause() {
  if (_tweener.IsPlaying()) _tweener.Pause();
}

void TweenNumber::Release() {
  _tweener.Kill();
  _tweener = {};
}

}  // namespace Framework::Tweener
