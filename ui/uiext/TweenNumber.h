#pragma once
// A number that runs from one value to another, handing every step to a callback (a counter
// that rolls up to a score). Scripts make one and run it as often as they like; a new run starts
// from wherever a running one has got to.
#include <functional>
#include <memory>

#include "stage/tween/Tween.h"

namespace Framework::Tweener {

class TweenNumber : public std::enable_shared_from_this<TweenNumber> {
 public:
  using CallBack = std::function<void(float)>;

  TweenNumber(CallBack callBack, float maxDuration);
  TweenNumber(const TweenNumber&) = delete;
  TweenNumber& operator=(const TweenNumber&) = delete;
  ~TweenNumber();

  // Runs to `endValue` linearly: at `speed` units a second when that takes less than the
  // longest duration, else over the longest duration (also for a speed of 0 or less).
  // `done` runs when it arrives.
  void Execute(float startValue, float endValue, float speed, std::function<void()> done);
  void Pause();
  // Stops a run without arriving.
  void Release();

  [[nodiscard]] const CallBack& callBack() const { return _callBack; }
  [[nodiscard]] float maxDuration() const { return _maxDuration; }
  [[nodiscard]] float tempValue() const { return _tempValue; }  // the last value sent
  [[nodiscard]] float duration() const { return _duration; }
  [[nodiscard]] bool useSpeed() const { return _useSpeed; }
  [[nodiscard]] bool IsPlaying() const { return _tweener.IsPlaying(); }
  [[nodiscard]] bool IsActive() const { return _tweener.IsActive(); }

 private:
  CallBack _callBack;
  Stage::Tween _tweener;
  float _tempValue = 0;
  float _maxDuration = 0;
  float _duration = 0;
  bool _useSpeed = false;
};

// Makes the class known to scripts as Framework.Tweener.TweenNumber(callBack, maxDuration).
void BindTweenNumber();

}  // namespace Framework::Tweener
