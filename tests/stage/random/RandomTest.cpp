/*
 * Tests the random generator in three ways: against known output, by replaying sequences from a
 * seed or a saved state, and by the spread of many draws. The statistical tests use fixed seeds,
 * so a given implementation gives the same result on each run, and their tolerances are several
 * standard deviations wide. The last test does the replay check on the shared static generator.
 */
#include "stage/random/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Stage {
namespace {

TEST(RandomGenerator, MatchesTheReferenceSequenceOfTheAlgorithm) {
  // xoshiro128** from the state {1, 2, 3, 4}, taken from a separate implementation of the
  // published algorithm.
  RandomGenerator generator;
  generator.SetState({1, 2, 3, 4});
  // By hand: the first output is rotl(2 * 5, 7) * 9 = 1280 * 9 = 11520. The step after it turns
  // the second state word into 2 ^ (3 ^ 1) = 0, hence the 0 that follows.
  const std::array<std::uint32_t, 6> expected{11520u, 0u, 5927040u, 70819200u, 2031721883u, 1637235492u};
  for (const auto value : expected) EXPECT_EQ(generator.NextUInt(), value);
}

TEST(RandomGenerator, TheSameSeedReplaysTheSameNumbersAndAnotherSeedDoesNot) {
  RandomGenerator a(42), b(42), c(43);
  int same = 0;
  for (int i = 0; i < 100; ++i) {
    const auto x = a.NextUInt();
    EXPECT_EQ(x, b.NextUInt());
    same += x == c.NextUInt() ? 1 : 0;
  }
  // Two different seeds may still agree on a draw by chance, so up to two matches are allowed.
  EXPECT_LT(same, 3);
}

TEST(RandomGenerator, SavedStateReplays) {
  RandomGenerator generator(7);
  (void)generator.NextUInt();
  // Saved after one draw, so the replay has to resume in mid-sequence and not from the seed.
  const auto state = generator.GetState();
  const int first = generator.Range(0, 1000);
  generator.SetState(state);
  EXPECT_EQ(generator.Range(0, 1000), first);
  // From an all-zero state this algorithm would return zero for ever, so that state is refused.
  EXPECT_THROW(generator.SetState({0, 0, 0, 0}), std::invalid_argument);
}

TEST(RandomGenerator, IntegerRangesStayInsideAndReachBothEnds) {
  struct Case {
    int min, max;
  };
  // The upper bound is exclusive, so {10, 11} can only give 10. The INT32_MIN to INT32_MAX case
  // has a width that does not fit in an int.
  for (const Case c : {Case{0, 2}, Case{-5, 5}, Case{10, 11}, Case{INT32_MIN, INT32_MAX}, Case{-3, -1}}) {
    RandomGenerator generator(1);
    bool sawMin = false, sawLast = false;
    for (int i = 0; i < 4000; ++i) {
      const int v = generator.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      sawMin |= v == c.min;
      sawLast |= v == c.max - 1;
    }
    // The width is computed in long long to avoid overflow. Only narrow ranges must show both
    // ends, since 4000 draws cannot be expected to hit two given values among some four billion.
    if (static_cast<long long>(c.max) - c.min <= 10) {
      EXPECT_TRUE(sawMin && sawLast) << c.min << ".." << c.max;
    }
  }
}

TEST(RandomGenerator, AnEmptyOrReversedRangeGivesItsMinimum) {
  RandomGenerator generator(1);
  EXPECT_EQ(generator.Range(5, 5), 5);
  EXPECT_EQ(generator.Range(9, 2), 9);
}

TEST(RandomGenerator, IntegerRangesAreEvenlySpread) {
  RandomGenerator generator(3);
  std::array<int, 6> counts{};
  constexpr int kDraws = 60000;
  for (int i = 0; i < kDraws; ++i) ++counts[static_cast<std::size_t>(generator.Range(0, 6))];
  // Each value is expected 10000 times with a standard deviation of about 91, so 500 leaves ample
  // room for chance.
  for (const int count : counts) EXPECT_NEAR(count, kDraws / 6, 500);
}

TEST(RandomGenerator, UnitValuesCoverZeroToOneInclusive) {
  RandomGenerator generator(5);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    const float v = generator.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += static_cast<double>(v);
  }
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(RandomGenerator, PointsInsideTheUnitCircleFillItEvenly) {
  RandomGenerator generator(9);
  int inner = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const Vector2 p = generator.InsideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
    inner += p.Magnitude() < 0.5f ? 1 : 0;
  }
  // A quarter of the area lies within half the radius.
  EXPECT_NEAR(inner, kDraws / 4, 400);
}

TEST(Random, TheSharedGeneratorReplaysAfterSeeding) {
  Random::Seed(2024);
  std::vector<int> first;
  for (int i = 0; i < 10; ++i) first.push_back(Random::Range(0, 100));
  Random::Seed(2024);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 100), first[static_cast<std::size_t>(i)]);
}

}  // namespace
}  // namespace Stage
