/*
 * Turns a dynamically typed value into plain floats and back, so numbers, flags, vectors,
 * quaternions and colours can be animated alike. A property string is split into field and
 * channel; the channel then picks one float of the value, or -1 takes them from the first on.
 * Single numbers and flags are handled before the vector kinds and ignore the channel.
 */
#include "stage/anim/FieldChannels.h"

#include <cmath>

namespace Stage {
namespace {

template <class V>
auto* ChannelsOfValue(V& v, int& count) {
  using F = std::conditional_t<std::is_const_v<V>, const float, float>;
  // Callers index from the first member up to count, which relies on the members lying as
  // consecutive floats in channel order.
  if (auto* p = v.template Get<Vector2>()) return count = 2, static_cast<F*>(&p->x);
  if (auto* p = v.template Get<Vector3>()) return count = 3, static_cast<F*>(&p->x);
  if (auto* p = v.template Get<Vector4>()) return count = 4, static_cast<F*>(&p->x);
  if (auto* p = v.template Get<Quaternion>()) return count = 4, static_cast<F*>(&p->x);
  if (auto* p = v.template Get<Color>()) return count = 4, static_cast<F*>(&p->r);
  count = 0;
  return static_cast<F*>(nullptr);
}

}  // namespace

PropertyName SplitProperty(std::string_view property) {
  const auto dot = property.rfind('.');
  // A channel is exactly one character after the last dot: "color.a" has 7 characters and its dot
  // at 5, so 5 + 2 fits, while "a.pos" stays whole.
  if (dot == std::string_view::npos || dot + 2 != property.size()) return {property, -1};
  static constexpr std::string_view kXyzw = "xyzw", kRgba = "rgba";
  const char c = property.back();
  auto at = kXyzw.find(c);
  // The letters are not tied to a kind: "color.x" and "color.r" both give channel 0.
  if (at == std::string_view::npos) at = kRgba.find(c);
  if (at == std::string_view::npos) return {property, -1};
  return {property.substr(0, dot), static_cast<int>(at)};
}

int ChannelsOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::Float: return 1;
    case ValueKind::Vector2: return 2;
    case ValueKind::Vector3: return 3;
    case ValueKind::Vector4:
    case ValueKind::Quaternion:
    case ValueKind::Color: return 4;
    default: return 0;
  }
}

void ApplyChannels(Value& current, int channel, std::span<const float> values) {
  if (values.empty()) return;
  // Whole numbers round to the nearest, halves away from zero (2.5 becomes 3), and a flag is on
  // from 0.5 up.
  if (auto* d = current.Get<double>()) {
    *d = static_cast<double>(values[0]);
  } else if (auto* i = current.Get<std::int64_t>()) {
    *i = static_cast<std::int64_t>(std::lround(values[0]));
  } else if (auto* b = current.Get<bool>()) {
    *b = values[0] >= 0.5f;
  } else {
    int count = 0;
    float* channels = ChannelsOfValue(current, count);
    if (!channels) return;
    if (channel >= 0) {
      if (channel < count) channels[channel] = values[0];
    } else {
      for (std::size_t k = 0; k < static_cast<std::size_t>(count) && k < values.size(); ++k) channels[k] = values[k];
    }
  }
}

std::size_t ReadChannels(const Value& current, int channel, std::span<float> out) {
  if (out.empty()) return 0;
  if (const auto* d = current.Get<double>()) return out[0] = static_cast<float>(*d), 1;
  if (const auto* i = current.Get<std::int64_t>()) return out[0] = static_cast<float>(*i), 1;
  if (const auto* b = current.Get<bool>()) return out[0] = *b ? 1.0f : 0.0f, 1;
  int count = 0;
  const float* channels = ChannelsOfValue(current, count);
  if (!channels) return 0;
  if (channel >= 0) {
    if (channel >= count) return 0;
    out[0] = channels[channel];
    return 1;
  }
  // Stops at the shorter of the two: a colour read into 3 floats gives r, g and b and returns 3.
  std::size_t k = 0;
  for (; k < static_cast<std::size_t>(count) && k < out.size(); ++k) out[k] = channels[k];
  return k;
}

}  // namespace Stage
