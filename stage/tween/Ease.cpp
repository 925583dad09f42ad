/*
 * Maps progress from 0 to 1 onto easing curves. Each Ease value gets its own instantiation of
 * Eased, which derives the curve from its family's "in" form, and a table built at compile time
 * holds their addresses. Lookup is then a plain index, so the enum's order carries meaning: the
 * family arithmetic and the name list both depend on it.
 */
#include "stage/tween/Ease.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace Stage {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

template <int N>
float Power(float t) {
  float r = 1;
  for (int i = 0; i < N; ++i) r *= t;
  return r;
}

// Each family is defined by its "in" curve; "out" and "in-out" are mirrors of it.
template <Ease Family>
float In(float t) {
  if constexpr (Family == Ease::InQuad) {
    return Power<2>(t);
  } else if constexpr (Family == Ease::InCubic) {
    return Power<3>(t);
  } else if constexpr (Family == Ease::InQuart) {
    return Power<4>(t);
  } else if constexpr (Family == Ease::InQuint) {
    return Power<5>(t);
  } else if constexpr (Family == Ease::InSine) {
    return 1 - std::cos(t * kPi / 2);
  } else if constexpr (Family == Ease::InExpo) {
    // The power alone would give about 0.001 at t = 0, not 0.
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
  } else if constexpr (Family == Ease::InCirc) {
    // fmax keeps the root's argument from going negative, which would give NaN.
    return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t));
  } else if constexpr (Family == Ease::InBack) {
    // Dips below 0 before it rises: t = 0.5 gives about -0.088, so callers must accept values
    // outside 0 to 1.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
  } else if constexpr (Family == Ease::InElastic) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // A shift of a quarter period puts the sine at -1 when t = 1, so the curve arrives at exactly
    // the end value.
    const float s = kElasticPeriod / 4;
    return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - s) * (2 * kPi) / kElasticPeriod);
  } else if constexpr (Family == Ease::InBounce) {
    // Mirror of the bounce-out curve.
    float u = 1 - t;
    float out;
    // Four parabolas that meet at height 1; each later branch centres u on its own arc and lifts
    // it. For t = 0.5, u = 0.5 falls in the second arc: 0.0156 + 0.75 = 0.7656, and the result is
    // 0.2344.
    if (u < 1 / 2.75f) {
      out = 7.5625f * u * u;
    } else if (u < 2 / 2.75f) {
      u -= 1.5f / 2.75f;
      out = 7.5625f * u * u + 0.75f;
    } else if (u < 2.5f / 2.75f) {
      u -= 2.25f / 2.75f;
      out = 7.5625f * u * u + 0.9375f;
    } else {
      u -= 2.625f / 2.75f;
      out = 7.5625f * u * u + 0.984375f;
    }
    return 1 - out;
  } else {
    return t;
  }
}

// The order matches the place within each three, as ShapeOf casts the remainder straight to it.
enum class Shape { In, Out, InOut };

// Families are laid out in threes after Linear: in, out, in-out.
constexpr Ease FamilyOf(Ease ease) {
  // OutCubic is 4 past InQuad: 4 / 3 * 3 = 3 leads to InCubic, and 4 % 3 = 1 is Out. Linear lies
  // before InQuad and must not come here.
  const int index = static_cast<int>(ease) - static_cast<int>(Ease::InQuad);
  return static_cast<Ease>(static_cast<int>(Ease::InQuad) + index / 3 * 3);
}
constexpr Shape ShapeOf(Ease ease) {
  return static_cast<Shape>((static_cast<int>(ease) - static_cast<int>(Ease::InQuad)) % 3);
}

template <Ease E>
float Eased(float t) {
  // Pins both ends exactly and clamps progress outside the range.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if constexpr (E == Ease::Linear) {
    return t;
  } else {
    constexpr Ease family = FamilyOf(E);
    // OutQuad at 0.25 is 1 - 0.75² = 0.4375; InOutQuad at 0.75 is 1 - 0.5² / 2 = 0.875. The two
    // halves of in-out meet at 0.5.
    if constexpr (ShapeOf(E) == Shape::In)
      return In<family>(t);
    else if constexpr (ShapeOf(E) == Shape::Out)
      return 1 - In<family>(1 - t);
    else
      return t < 0.5f ? In<family>(2 * t) / 2 : 1 - In<family>(2 - 2 * t) / 2;
  }
}

// Holds only while InOutBounce stays the last value.
constexpr std::size_t kEaseCount = static_cast<std::size_t>(Ease::InOutBounce) + 1;

template <std::size_t... I>
constexpr std::array<EaseFunction, kEaseCount> MakeEaseFunctions(std::index_sequence<I...> /*eases*/) {
  return {&Eased<static_cast<Ease>(I)>...};
}

constexpr std::array<EaseFunction, kEaseCount> kEaseFunctions =
    MakeEaseFunctions(std::make_index_sequence<kEaseCount>{});

}  // namespace

EaseFunction EaseFunctionOf(Ease ease) {
  const auto index = static_cast<std::size_t>(ease);
  // A negative value turns into a huge index, so it falls back to Linear too.
  return index < kEaseFunctions.size() ? kEaseFunctions[index] : &Eased<Ease::Linear>;
}

float EaseValue(Ease ease, float t) { return EaseFunctionOf(ease)(t); }

std::string_view EaseName(Ease ease) {
  // Must follow the enum's order, as the value is the index.
  static constexpr std::string_view kNames[] = {
      "Linear",    "InQuad",     "OutQuad",    "InOutQuad",    "InCubic",    "OutCubic",  "InOutCubic", "InQuart",
      "OutQuart",  "InOutQuart", "InQuint",    "OutQuint",     "InOutQuint", "InSine",    "OutSine",    "InOutSine",
      "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",     "OutBack",
      "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce"};
  const auto index = static_cast<std::size_t>(ease);
  return index < std::size(kNames) ? kNames[index] : "Unknown";
}

std::vector<std::pair<std::string, std::int64_t>> EnumNames<Ease>::Get() {
  std::vector<std::pair<std::string, std::int64_t>> names;
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e)
    names.emplace_back(std::string(EaseName(static_cast<Ease>(e))), e);
  return names;
}

}  // namespace Stage
