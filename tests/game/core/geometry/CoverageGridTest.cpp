/*
 * Checks the grid search for covered tiles against a plain comparison of all pairs, which serves
 * as the reference. Tiles are numbered through all layers from the bottom up, and the result
 * holds, for each tile, the lower tiles it covers and the number of tiles covering it. Both
 * searches must agree in content and in order, since the flat arrays are compared element by
 * element. One small level has its results written out by hand; the larger ones rely on the
 * reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/core/geometry/CoverageGrid.h"
#include "stage/random/RandomGenerator.h"

using namespace Framework;
using Stage::Vector2;

namespace {

// u and v are the half edges, v being u turned by 90 degrees. With half = 49 and no rotation the
// corners run (-49,-49), (49,-49), (49,49), (-49,49) around the centre.
ObbCorners Box(Vector2 centre, float half, float degrees) {
  const float r = degrees * 3.14159265f / 180;
  const Vector2 u{std::cos(r) * half, std::sin(r) * half};
  const Vector2 v{-u.y, u.x};
  return {{centre - u - v, centre + u - v, centre + u + v, centre - u + v}};
}

std::vector<int> ChildrenOf(const Coverage& coverage, std::size_t tile) {
  const auto children = coverage.ChildrenOf(tile);
  return {children.begin(), children.end()};
}

TEST(CoverageGrid, NearestLayerFirstThenFurtherDownInTileOrder) {
  // Three layers stacked at one place, plus a lone tile on layer 0 that nothing covers.
  const std::vector<std::vector<ObbCorners>> layers = {
      {Box({0, 0}, 49, 0), Box({500, 0}, 49, 0)}, {Box({0, 0}, 49, 0)}, {Box({10, 0}, 49, 0)}};
  // Tiles 0 and 1 are on layer 0, tile 2 is on layer 1 and tile 3 on layer 2. Tile 3 therefore
  // lists 2 before 0, and tile 0, covered by both, has weight 2.
  for (const auto& coverage : {CollectCoverageAllPairs(layers), CollectCoverageGrid(layers)}) {
    EXPECT_EQ(ChildrenOf(coverage, 3), (std::vector<int>{2, 0}));
    EXPECT_EQ(ChildrenOf(coverage, 2), (std::vector<int>{0}));
    EXPECT_TRUE(coverage.ChildrenOf(0).empty());
    EXPECT_EQ(coverage.weight, (std::vector<int>{2, 0, 1, 0}));
  }
}

TEST(CoverageGrid, GivesTheAllPairsResultOnRandomLevels) {
  // The fixed seed gives the same levels on each run, so a round number in a failure message can
  // be reproduced.
  Stage::RandomGenerator random(77);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::vector<ObbCorners>> layers(static_cast<std::size_t>(random.Range(2, 8)));
    const float step = round % 2 ? 98.0f : 50.0f;  // touching neighbours on the even rounds
    for (auto& layer : layers) {
      // A count of 0 is possible, so empty layers between filled ones are covered too.
      const int count = random.Range(0, 60);
      const float scale = random.Range(0.3f, 2.0f);
      for (int i = 0; i < count; ++i) {
        const Vector2 centre{static_cast<float>(random.Range(-8, 8)) * step + static_cast<float>(round % 3) * 12.5f,
                             static_cast<float>(random.Range(-8, 8)) * step};
        const float angle = random.Range(0, 4) == 0 ? static_cast<float>(random.Range(0, 360)) : 0.0f;
        // Centre and size grow by the same factor, so the layout inside a layer keeps its
        // proportions while layers of different scale overlap irregularly.
        layer.push_back(Box(centre * scale, 49 * scale, angle));
      }
    }
    const Coverage reference = CollectCoverageAllPairs(layers);
    const Coverage grid = CollectCoverageGrid(layers);
    ASSERT_EQ(grid.children, reference.children) << "round " << round;
    ASSERT_EQ(grid.first, reference.first) << "round " << round;
    ASSERT_EQ(grid.weight, reference.weight) << "round " << round;
  }
}

TEST(CoverageGrid, SparseBoardsAcrossTheOriginMatchTheReference) {
  // A far tile makes each layer too spread for a flat table, so its cells are looked up one
  // by one, on both sides of zero; no tile may come out of two of them.
  for (const float step : {30.0f, 49.0f, 98.0f, 140.0f}) {
    std::vector<std::vector<ObbCorners>> layers(3);
    for (std::size_t l = 0; l < layers.size(); ++l) {
      // Moves each layer a third of a step further, so tiles overlap those below only in part.
      // With step 30, layer 2 is shifted by 20.
      const float shift = static_cast<float>(l) * step / 3;
      for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y)
          layers[l].push_back(Box({static_cast<float>(x) * step + shift, static_cast<float>(y) * step - shift}, 49,
                                  (x + y + static_cast<int>(l)) % 5 == 0 ? 45.0f : 0.0f));
      layers[l].push_back(Box({1.0e6f, -1.0e6f}, 49, 0));
    }
    const Coverage reference = CollectCoverageAllPairs(layers);
    const Coverage grid = CollectCoverageGrid(layers);
    ASSERT_EQ(grid.children, reference.children) << "step " << step;
    ASSERT_EQ(grid.first, reference.first) << "step " << step;
    ASSERT_EQ(grid.weight, reference.weight) << "step " << step;
  }
}

TEST(CoverageGrid, OddCornersStillMatchTheReference) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<ObbCorners>> layers = {
      {Box({0, 0}, 49, 0), Box({nan, 0}, 49, 0), Box({3.0e9f, -3.0e9f}, 49, 0), Box({0, 0}, 0, 0)},
      {Box({0, 0}, 5000, 30), Box({3.0e9f, -3.0e9f}, 49, 10), Box({nan, nan}, 49, 0)}};
  // Coordinates of 3.0e9 exceed the 32-bit integer range, and floats there are 256 apart, so a box
  // of half size 49 shrinks to a single point.
  const Coverage reference = CollectCoverageAllPairs(layers);
  const Coverage grid = CollectCoverageGrid(layers);
  EXPECT_EQ(grid.children, reference.children);
  EXPECT_EQ(grid.first, reference.first);
  EXPECT_EQ(grid.weight, reference.weight);
  // Tile 4 is the 5000 box. It covers tile 0 and also tile 3, whose size is zero, but not the tile
  // with a NaN centre.
  EXPECT_EQ(ChildrenOf(reference, 4), (std::vector<int>{0, 3}));
}

TEST(CoverageGrid, NoLayersNoTiles) {
  EXPECT_TRUE(CollectCoverageGrid({}).weight.empty());
  const std::vector<std::vector<ObbCorners>> one = {{Box({0, 0}, 49, 0), Box({0, 0}, 49, 0)}};
  // Two boxes on the same spot of one layer do not cover each other, because coverage counts
  // between layers only.
  EXPECT_EQ(CollectCoverageGrid(one).weight, (std::vector<int>{0, 0}));
}

}  // namespace
