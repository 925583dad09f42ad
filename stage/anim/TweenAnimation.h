#pragma once
// A tween set up in a template: one registered field of a component (or one channel of it,
// "color.a") goes from `from` to `to` over `duration` seconds after `delay`, eased, looped.
//
//   {"type": "TweenAnimation", "fields": {"target": {"ref": "Badge", "type": "RectTransform"},
//    "property": "anchoredPosition", "from": [0, -200], "to": [0, 0], "duration": 0.4,
//    "ease": "OutBack", "delay": 0.1, "loops": 2, "loopType": "Yoyo"}}
//
// Without a target it animates this object's transform. It plays on its first frame unless
// `autoPlay` is off; scripts restart it from the beginning at any time.
#include <string>
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/tween/Ease.h"
#include "stage/tween/Tween.h"
#include "stage/tween/TweenTypes.h"

namespace Stage {

template <>
struct EnumNames<LoopMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Restart", 0}, {"Yoyo", 1}}; }
};

class TweenAnimation : public Behaviour {
 public:
  static constexpr const char* kTypeName = "TweenAnimation";
  static void Reflect(TypeBuilder<TweenAnimation>& t);

  Ref<Component> target;  // none: this object's transform
  std::string property;   // a field or script property of the target, with an optional channel
  std::vector<float> from;
  std::vector<float> to;
  float duration = 1;
  Ease ease = kDefaultEase;
  float delay = 0;
  int loops = 1;  // plays in all; -1 forever
  LoopMode loopType = LoopMode::Restart;
  bool autoPlay = true;
  bool ignoreTimeScale = false;

  // From the beginning: the start value at once, then the delay and the whole tween.
  void Restart();
  // Goes on where it was paused; starts from the beginning when it is not running.
  void Play();
  void Pause();
  // Jumps to the end value and stops.
  void Complete();
  // Back to the start value, stopped.
  void Rewind();
  // Stops where it is.
  void Kill();
  [[nodiscard]] bool isPlaying() const { return tween_.IsPlaying(); }
  [[nodiscard]] bool isActive() const { return tween_.IsActive(); }

  // Empty when the target and property can be animated with these values; else the problem.
  [[nodiscard]] std::string Check() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // Sets the property to the point `u` (eased progress, 0 to 1 and beyond) between the ends.
  bool Apply(float u);
  [[nodiscard]] Component* Target() const;

  Tween tween_;
  Ref<Component> playing_;  // the target the tween drives
  bool pausedByDisable_ = false;
  bool reported_ = false;  // the problem with the setup is logged once
};

}  // namespace Stage
