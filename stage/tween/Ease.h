#pragma once
// Easing curves: map the linear progress of a tween in [0, 1] to the eased progress.
#include <string_view>

#include "stage/reflect/Codec.h"

namespace Stage {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// What a tween uses unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Exactly 0 at 0 and 1 at 1 for every curve; back and elastic overshoot in between.
[[nodiscard]] float EaseValue(Ease ease, float t);

// One curve as a plain function of the progress, chosen once where an ease is set: a tween
// eases every frame and should not pick its curve again each time. Linear for an unknown ease.
using EaseFunction = float (*)(float t);
[[nodiscard]] EaseFunction EaseFunctionOf(Ease ease);

[[nodiscard]] std::string_view EaseName(Ease ease);

// Files and scripts name eases; every place that stores one must see this.
template <>
struct EnumNames<Ease> {
  static std::vector<std::pair<std::string, std::int64_t>> Get();
};

}  // namespace Stage
