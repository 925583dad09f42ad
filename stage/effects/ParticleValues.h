#pragma once
// The values an emitter is described by: numbers drawn from a range, colours and sizes over a
// particle's life, bursts, the emission shape. Plain structs, described in the registry, so
// templates carry them as nested objects.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stage/math/Color.h"
#include "stage/math/Vector.h"
#include "stage/random/RandomGenerator.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

// A number drawn between `min` and `max` for each use; both the same for a constant.
struct ParticleRange {
  float min = 0;
  float max = 0;

  [[nodiscard]] static constexpr ParticleRange Constant(float value) { return {value, value}; }
  [[nodiscard]] float Sample(RandomGenerator& random) const {
    return min == max ? min : min + (max - min) * random.Value();
  }
  // The scale of the value: its upper end (a constant's value).
  [[nodiscard]] float multiplier() const { return max > min ? max : min; }

  static void Reflect(StructBuilder<ParticleRange>& s) {
    s.Field("min", &ParticleRange::min).Field("max", &ParticleRange::max);
  }
};

struct ParticleColorKey {
  float time = 0;  // 0 at birth, 1 at death
  Color color = Color::white();
  static void Reflect(StructBuilder<ParticleColorKey>& s) {
    s.Field("time", &ParticleColorKey::time).Field("color", &ParticleColorKey::color);
  }
};

struct ParticleCurveKey {
  float time = 0;
  float value = 1;
  static void Reflect(StructBuilder<ParticleCurveKey>& s) {
    s.Field("time", &ParticleCurveKey::time).Field("value", &ParticleCurveKey::value);
  }
};

// Colour (alpha included) over a particle's life: keys in increasing time, joined by straight
// lines, held flat before the first and after the last. No keys: white.
[[nodiscard]] Color Evaluate(const std::vector<ParticleColorKey>& keys, float t);
// A factor over a particle's life, in the same way. No keys: 1.
[[nodiscard]] float Evaluate(const std::vector<ParticleCurveKey>& keys, float t);

// `count` particles at `time` seconds into each cycle of the emitter, `cycles` times
// (0: for as long as it emits) every `repeatInterval` seconds, each time with `probability`.
struct ParticleBurst {
  float time = 0;
  std::int32_t count = 30;
  std::int32_t cycles = 1;
  float repeatInterval = 0.01f;
  float probability = 1;
  static void Reflect(StructBuilder<ParticleBurst>& s) {
    s.Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count)
        .Field("cycles", &ParticleBurst::cycles)
        .Field("repeatInterval", &ParticleBurst::repeatInterval)
        .Field("probability", &ParticleBurst::probability);
  }
};

struct ParticleEmission {
  bool enabled = true;
  ParticleRange rateOverTime = ParticleRange::Constant(10);  // particles a second
  std::vector<ParticleBurst> bursts;
  static void Reflect(StructBuilder<ParticleEmission>& s) {
    s.Field("enabled", &ParticleEmission::enabled)
        .Field("rateOverTime", &ParticleEmission::rateOverTime)
        .Field("bursts", &ParticleEmission::bursts);
  }
};

// Where particles are born and which way they start, in the emitter's own space.
enum class ParticleShapeType : std::int32_t {
  Cone,    // along +y, turned up to `angle` degrees to either side in the xy plane, from a line of `radius` on x
  Circle,  // anywhere inside a circle of `radius` in the xy plane, outwards from its centre
  Sphere,  // anywhere inside a ball of `radius`, outwards from its centre
};

template <>
struct EnumNames<ParticleShapeType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Cone", 0}, {"Circle", 1}, {"Sphere", 2}}; }
};

struct ParticleShape {
  bool enabled = true;  // off: from the emitter's centre, along +y
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float radius = 1;
  float angle = 25;  // degrees, cones only
  static void Reflect(StructBuilder<ParticleShape>& s) {
    s.Field("enabled", &ParticleShape::enabled)
        .Field("shapeType", &ParticleShape::shapeType)
        .Field("radius", &ParticleShape::radius)
        .Field("angle", &ParticleShape::angle);
  }
  // A birth place and a unit direction.
  void Sample(RandomGenerator& random, Vector3& position, Vector3& direction) const;
};

struct ParticleColorOverLifetime {
  bool enabled = false;
  std::vector<ParticleColorKey> color;
  static void Reflect(StructBuilder<ParticleColorOverLifetime>& s) {
    s.Field("enabled", &ParticleColorOverLifetime::enabled).Field("color", &ParticleColorOverLifetime::color);
  }
};

struct ParticleSizeOverLifetime {
  bool enabled = false;
  std::vector<ParticleCurveKey> size;
  static void Reflect(StructBuilder<ParticleSizeOverLifetime>& s) {
    s.Field("enabled", &ParticleSizeOverLifetime::enabled).Field("size", &ParticleSizeOverLifetime::size);
  }
};

enum class ParticleSimulationSpace : std::int32_t {
  Local,  // particles move with the emitter
  World,  // particles stay where they were born when the emitter moves
};

template <>
struct EnumNames<ParticleSimulationSpace> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Local", 0}, {"World", 1}}; }
};

enum class ParticleStopBehavior : std::int32_t {
  StopEmittingAndClear,  // every particle goes at once
  StopEmitting,          // the living particles live out their lives
};

template <>
struct EnumNames<ParticleStopBehavior> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"StopEmittingAndClear", 0}, {"StopEmitting", 1}};
  }
};

}  // namespace Stage
