/*
 * Seeding spreads 64 bits over the four state words, and NextUInt steps that state. The other
 * draws are all built on NextUInt, so the same seed and the same order of calls replay the same
 * results.
 */
#include "stage/random/RandomGenerator.h"

#include <stdexcept>

namespace Stage {
namespace {

// Advances x through the reference, so successive calls give different words.
std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be 1 to 31, because a shift by 32 is undefined.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

constexpr float kUnitStep = 1.0f / 16777215.0f;  // 2^24 - 1 steps: 0 and 1 both reachable

}  // namespace

void RandomGenerator::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix64(x);
  const std::uint64_t b = SplitMix64(x);
  state_ = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
            static_cast<std::uint32_t>(b >> 32)};
  // An all-zero state would stay zero for ever.
  if (state_ == State{}) state_[0] = 1;
}

void RandomGenerator::SetState(const State& state) {
  if (state == State{}) throw std::invalid_argument("RandomGenerator: an all-zero state never changes");
  state_ = state;
}

std::uint32_t RandomGenerator::NextUInt() {
  // The result comes from the state before this step; the updates below depend on their order.
  const std::uint32_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const std::uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 11);
  return result;
}

int RandomGenerator::Range(int min, int max) {
  if (max <= min) return min;
  // Subtracting in 64 bits avoids int overflow; even the widest range gives a span that fits 32
  // bits.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    // This is 2^32 mod span: for a span of 6 it is 4, so low values 0 to 3 are redrawn. The outer
    // test avoids the division in draws that cannot need it.
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextUInt()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

// The top 24 bits fit a float exactly, and the largest, 16777215, gives 1.
float RandomGenerator::Value() { return static_cast<float>(NextUInt() >> 8) * kUnitStep; }

float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

Vector2 RandomGenerator::InsideUnitCircle() {
  // Points in the square's corners are redrawn, about 21% of them, so the number of values
  // consumed varies.
  for (;;) {
    const float x = Value() * 2.0f - 1.0f;
    const float y = Value() * 2.0f - 1.0f;
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

}  // namespace Stage
