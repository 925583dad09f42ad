#pragma once
// The engine's one shared generator. Seed it to replay a deal, a test or a play-through.
// Main thread only, like everything that draws from it.
#include <cstdint>

#include "stage/random/RandomGenerator.h"

namespace Stage {

class Random {
 public:
  static void Seed(std::uint64_t seed) { Generator().Seed(seed); }
  static int Range(int min, int max) { return Generator().Range(min, max); }
  static float Range(float min, float max) { return Generator().Range(min, max); }
  static float Value() { return Generator().Value(); }
  static Vector2 InsideUnitCircle() { return Generator().InsideUnitCircle(); }

  static RandomGenerator& Generator() {
    static RandomGenerator generator;
    return generator;
  }
};

}  // namespace Stage
