#include "stage/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace Stage {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

float Power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// Each family is defined by its "in" curve; "out" and "in-out" are mirrors of it.
float In(Ease family, float t) {
  switch (family) {
    case Ease::InQuad: return Power(t, 2);
    case Ease::InCubic: return Power(t, 3);
    case Ease::InQuart: return Power(t, 4);
    case Ease::InQuint: return Power(t, 5);
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::InCirc: return 1 - std::sqrt(std::fmax(0.0f, 1 - t * t));
    case Ease::InBack: return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
    case Ease::InElastic: {
      if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
      const float s = kElasticPeriod / 4;
      return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - s) * (2 * kPi) / kElasticPeriod);
    }
    case Ease::InBounce: {
      // Mirror of the bounce-out curve.
      float u = 1 - t;
      float out;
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
    }
    default: return t;
  }
}

enum class Shape { In, Out, InOut };

struct Curve {
  Ease family;  // the "in" member of the family
  Shape shape;
};

Curve CurveOf(Ease ease) {
  if (ease == Ease::Linear) return {Ease::Linear, Shape::In};
  // Families are laid out in threes: in, out, in-out.
  const int index = static_cast<int>(ease) - static_cast<int>(Ease::InQuad);
  const Ease family = static_cast<Ease>(static_cast<int>(Ease::InQuad) + index / 3 * 3);
  return {family, static_cast<Shape>(index % 3)};
}

}  // namespace

float EaseValue(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const Curve c = CurveOf(ease);
  switch (c.shape) {
    case Shape::In: return In(c.family, t);
    case Shape::Out: return 1 - In(c.family, 1 - t);
    case Shape::InOut: return t < 0.5f ? In(c.family, 2 * t) / 2 : 1 - In(c.family, 2 - 2 * t) / 2;
  }
  return t;
}

std::string_view EaseName(Ease ease) {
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
