/*
 * Checks how picture types are dealt to the layers of a level. The layer sizes, listed bottom
 * first, go in together with the number of types T and an adjustment S; out comes one label per
 * tile, or an error text. Whatever the settings, each label has to occur a multiple of three
 * times, or the level could not be emptied. The random generator is global, so tests that need a
 * repeatable deal seed it immediately before dealing.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "game/core/deal/TypeDeal.h"
#include "stage/log/Log.h"
#include "stage/random/Random.h"
#include "tests/support/LogCapture.h"

using namespace Game::Korrow;

namespace {

// A label that was not dealt is absent from the map rather than present with 0, so the map's size
// is the number of types in use.
std::map<std::int32_t, int> CountLabels(const DealResult& deal) {
  std::map<std::int32_t, int> counts;
  for (const auto& layer : deal.labels)
    for (auto label : layer) ++counts[label];
  return counts;
}

TEST(TypeDeal, AllowedTypeNumbers) {
  // Half the tile count, rounded down and kept within 1 to T: 9 gives 4, 40 gives 20 and is cut to
  // 6, and 1 gives 0 and is raised to 1.
  EXPECT_EQ(CalculateFirstDifficulty(9, 6), 4);
  EXPECT_EQ(CalculateFirstDifficulty(40, 6), 6);
  EXPECT_EQ(CalculateFirstDifficulty(1, 6), 1);
  // S is added to that number and the sum is limited again: 4 + 1 = 5, 4 + 5 = 9 becomes 6, and 4
  // - 100 becomes 1.
  EXPECT_EQ(CalculateDifficulty(9, 6, 1), 5);
  EXPECT_EQ(CalculateDifficulty(9, 6, 5), 6);
  EXPECT_EQ(CalculateDifficulty(9, 6, -100), 1);
  EXPECT_EQ(CalculateDifficulty(9, 6, INT32_MIN), 1);
}

TEST(TypeDeal, EveryLabelEndsWithWholeGroupsAndEveryLayerIsFull) {
  struct Case {
    std::vector<std::int32_t> layers;
    int T, S;
  };
  // Only the total has to divide by three, not each layer: 99 + 1 + 2 = 102. Empty layers are
  // allowed, and so are more types than groups, as with 15 tiles and 27 types.
  const Case cases[] = {
      {{12, 9}, 6, 0},
      {{30, 24, 12}, 9, 0},
      {{40, 30, 20, 10, 5, 3}, 12, 2},
      {{60, 45, 30, 15}, 20, -100},
      {{3, 3, 3, 3, 3}, 27, 0},
      {{0, 9, 0, 6}, 4, -1},
      {{99, 1, 2}, 5, 3},
  };
  for (const auto& c : cases)
    for (DealKind kind : {DealKind::PlayTime, DealKind::Trial})
      for (std::uint64_t seed : {1u, 2u, 3u}) {
        Stage::Random::Seed(seed);
        TypePool pool;
        const DealResult deal = DealLayers(pool, c.layers, c.T, c.S, kind);
        ASSERT_EQ(deal.error, "");
        ASSERT_EQ(deal.labels.size(), c.layers.size());
        for (std::size_t l = 0; l < c.layers.size(); ++l)
          EXPECT_EQ(deal.labels[l].size(), static_cast<std::size_t>(c.layers[l])) << "layer " << l;
        for (const auto& [label, count] : CountLabels(deal)) {
          EXPECT_EQ(count % 3, 0) << "label " << label << " seed " << seed;
          EXPECT_LT(label, c.T);
        }
        // The pool has to be drained: anything left in it would be a tile of some group that
        // reached no layer.
        for (int t = 0; t < c.T; ++t) EXPECT_EQ(pool.HaveValue(t), 0);
      }
}

TEST(TypeDeal, ASeedReplaysTheDeal) {
  const std::vector<std::int32_t> layers{45, 36, 27, 18, 9};
  // Each call starts with a fresh pool, so the seed is the one thing that differs between two
  // deals.
  auto deal = [&](std::uint64_t seed) {
    Stage::Random::Seed(seed);
    TypePool pool;
    return DealLayers(pool, layers, 10, -1, DealKind::PlayTime).labels;
  };
  EXPECT_EQ(deal(42), deal(42));
  EXPECT_NE(deal(42), deal(43));
}

TEST(TypeDeal, TheTopLayerUsesFewTypes) {
  // A top layer of 4 tiles allows min(4 / 2, T) = 2 labels at play time.
  for (std::uint64_t seed = 0; seed < 10; ++seed) {
    Stage::Random::Seed(seed);
    TypePool pool;
    const DealResult deal = DealLayers(pool, std::vector<std::int32_t>{60, 50, 4}, 10, 0, DealKind::PlayTime);
    // Index 2 is the top layer, and two allowed types mean labels 0 and 1.
    for (auto label : deal.labels[2]) EXPECT_LT(label, 2);
  }
}

TEST(TypeDeal, DifficultyOutsideThePicturesIsBroughtToTheNearestEnd) {
  const ::Testing::LogCapture log;
  TypePool pool;
  // T = 0 is raised to 1, so all 12 tiles get label 0. T = 40 below is cut to 27, and the 200
  // groups of 600 tiles are enough to show labels 0 to 26.
  const DealResult none = DealLayers(pool, std::vector<std::int32_t>{6, 6}, 0, 0, DealKind::PlayTime);
  EXPECT_EQ(CountLabels(none), (std::map<std::int32_t, int>{{0, 12}}));
  const DealResult many = DealLayers(pool, std::vector<std::int32_t>{300, 300}, 40, 0, DealKind::PlayTime);
  const auto counts = CountLabels(many);
  EXPECT_EQ(counts.size(), 27u);
  EXPECT_EQ(counts.rbegin()->first, 26);
  const auto warnings = log.AtLevel(Stage::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].text.find("difficulty 0"), std::string::npos);
  EXPECT_NE(warnings[1].text.find("difficulty 40"), std::string::npos);
}

TEST(TypeDeal, ALevelOfOneLayerIsNotDealt) {
  TypePool pool;
  // Failure comes back as a non-empty error text in the result, with no exception thrown.
  EXPECT_NE(DealLayers(pool, std::vector<std::int32_t>{9}, 3, 0, DealKind::PlayTime).error, "");
  EXPECT_NE(DealLayers(pool, std::vector<std::int32_t>{}, 3, 0, DealKind::Trial).error, "");
}

TEST(SecDifficulty, LowestSecondaryDifficultyTheLayersCanTake) {
  struct Case {
    std::vector<std::int32_t> layers;  // bottom first
    int T, expected;
  };
  // For the first case, the top layer allows min(9 / 2, 3) = 3 types at S = 0. S = -1 leaves 2
  // types with 12 tiles, enough for 9, while S = -2 leaves 1 type with only 6.
  const Case cases[] = {
      // 18 tiles of 3 types, 6 each: the top 9 fit 2 types (S = -1), not 1 (S = -2).
      {{9, 9}, 3, -1},
      // Every allowed number clamps to 1 from S = -1 on and 3 tiles fit one type: down to -T.
      {{3, 3}, 2, -2},
      // The top 15 of 18 tiles need all 3 types: already S = -1 fails.
      {{3, 15}, 3, 0},
  };
  for (const auto& c : cases)
    for (std::uint64_t seed : {1u, 7u}) {
      // Two seeds with one expected value: the answer must not depend on the random state.
      Stage::Random::Seed(seed);
      EXPECT_EQ(CalculateSecDifficulty(c.layers, c.T), c.expected) << c.layers.back() << " on top, T " << c.T;
    }
}

}  // namespace
