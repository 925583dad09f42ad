/*
 * Evaluates colour and size keys over a particle's life, and draws birth places and directions for
 * the emission shapes. Both Evaluate overloads share one interpolation and differ in the value
 * read from a key and the result for no keys.
 */
#include "stage/effects/ParticleValues.h"

#include <cmath>
#include <numbers>

namespace Stage {

namespace {

// Uses the first stretch that ends at or after t, so keys must be sorted by time. Values 1 at time
// 0 and 3 at time 1 give 1.5 at 0.25. Two keys at one time make a jump, and the earlier one holds
// at that instant.
template <class Key, class V, class Read>
V Piecewise(const std::vector<Key>& keys, float t, V none, Read read) {
  if (keys.empty()) return none;
  if (t <= keys.front().time) return read(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (t > b.time) continue;
    const float span = b.time - a.time;
    const float f = span > 0 ? (t - a.time) / span : 1;
    return read(a) + (read(b) - read(a)) * f;
  }
  return read(keys.back());
}

constexpr float kDegrees = std::numbers::pi_v<float> / 180;

}  // namespace

Color Evaluate(const std::vector<ParticleColorKey>& keys, float t) {
  return Piecewise(keys, t, Color::white(), [](const ParticleColorKey& k) { return k.color; });
}

float Evaluate(const std::vector<ParticleCurveKey>& keys, float t) {
  return Piecewise(keys, t, 1.0f, [](const ParticleCurveKey& k) { return k.value; });
}

void ParticleShape::Sample(RandomGenerator& random, Vector3& position, Vector3& direction) const {
  switch (shapeType) {
    case ParticleShapeType::Cone: {
      // No turn points along +y; a positive one leans towards -x.
      const float turn = random.Range(-angle, angle) * kDegrees;
      position = {random.Range(-radius, radius), 0, 0};
      direction = {-std::sin(turn), std::cos(turn), 0};
      return;
    }
    case ParticleShapeType::Circle: {
      const Vector2 at = random.InsideUnitCircle();
      const float heading = random.Range(0.0f, 2 * std::numbers::pi_v<float>);
      position = Vector3{at.x, at.y, 0} * radius;
      // From the centre outwards; a particle born at the centre picks a heading of its own.
      direction = at.Magnitude() > 1e-4f ? Vector3{at.x, at.y, 0}.Normalized()
                                         : Vector3{std::cos(heading), std::sin(heading), 0};
      return;
    }
    case ParticleShapeType::Sphere: {
      // A uniform direction, then a distance that fills the ball evenly.
      const float z = random.Range(-1.0f, 1.0f);
      const float heading = random.Range(0.0f, 2 * std::numbers::pi_v<float>);
      // Rounding must not put a negative number under the root.
      const float across = std::sqrt(std::max(0.0f, 1 - z * z));
      direction = {across * std::cos(heading), across * std::sin(heading), z};
      // Volume grows with the cube of distance, hence the cube root: a draw of 0.125 lands at half
      // the radius.
      position = direction * (radius * std::cbrt(random.Value()));
      return;
    }
  }
  // Reached for a value outside the enum.
  position = {};
  direction = {0, 1, 0};
}

}  // namespace Stage
