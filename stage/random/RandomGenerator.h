#pragma once
// A seedable generator with the same outputs on every platform and standard library:
// xoshiro128** (Blackman and Vigna) over 32-bit words, its state filled from the seed by
// splitmix64. Ranges use Lemire's multiply-and-reject, so they are unbiased too.
#include <array>
#include <cstdint>

#include "stage/math/Vector.h"

namespace Stage {

class RandomGenerator {
 public:
  using State = std::array<std::uint32_t, 4>;

  explicit RandomGenerator(std::uint64_t seed = 0) { Seed(seed); }

  void Seed(std::uint64_t seed);

  // The next 32 raw bits.
  std::uint32_t NextUInt();
  // An integer in [min, max); min when max <= min.
  int Range(int min, int max);
  // A float in [min, max], both ends included.
  float Range(float min, float max);
  // A float in [0, 1], both ends included, in steps of 1 / (2^24 - 1).
  float Value();
  // A point inside (or on) the unit circle, uniform over its area.
  Vector2 InsideUnitCircle();

  // Saving and restoring the state replays the same numbers.
  [[nodiscard]] State GetState() const { return state_; }
  void SetState(const State& state);

 private:
  State state_{};
};

}  // namespace Stage
