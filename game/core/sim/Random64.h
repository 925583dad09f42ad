#pragma once
// A small generator of the simulator's own (split-mix): the same seed gives the same numbers
// on every platform and standard library, so a run replays anywhere.
#include <cstdint>

namespace Game::Korrow::Sim {

class Random64 {
 public:
  explicit Random64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // In [0, bound), bound > 0.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

 private:
  std::uint64_t state_;
};

}  // namespace Game::Korrow::Sim
