/*
 * Checks the lookup from a tile id to its first position in the level against a simple search from
 * the front, for ids that are dense, shuffled, negative, repeated or spread over the full 32-bit
 * range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/level/IdIndex.h"

using namespace Game::Korrow;

namespace {

std::vector<BlockData> Tiles(const std::vector<std::int32_t>& ids) {
  std::vector<BlockData> tiles;
  // Only the id matters to the index; the other fields keep their defaults.
  for (const std::int32_t id : ids) tiles.push_back({.id = id});
  return tiles;
}

// The first place of `id`, looked for one by one.
int FirstPlace(const std::vector<BlockData>& tiles, std::int32_t id) {
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i].id == id) return static_cast<int>(i);
  return IdIndex::NONE;
}

TEST(IdIndexTest, FindsTheFirstTileOfEveryIdAndNothingForOthers) {
  const std::vector<std::vector<std::int32_t>> cases{
      {},
      {0, 1, 2, 3, 4, 5},
      {5, 3, 4, 0, 2, 1},
      {-7, -6, -5, 10, 11},
      {4, 2, 4, 2, 9},                                 // repeated ids
      {1000000, -2000000000, 7, 2147483647, 1000000},  // far apart, repeated
      {-2147483647 - 1, 2147483647},                   // the whole range
  };
  for (const auto& ids : cases) {
    const auto tiles = Tiles(ids);
    IdIndex index;
    index.Build(tiles);
    // Besides the ids themselves, this asks for near misses such as 999999 and 1000001 around
    // 1000000. For {4, 2, 4, 2, 9}, id 4 must give 0 and id 2 must give 1. The smallest value is
    // written as a subtraction because 2147483648 does not fit an int.
    std::vector<std::int32_t> probes{-2147483647 - 1, -1, 0, 1, 3, 6, 8, 12, 999999, 1000001, 2147483647};
    probes.insert(probes.end(), ids.begin(), ids.end());
    for (const std::int32_t id : probes) EXPECT_EQ(index.Find(id), FirstPlace(tiles, id)) << "id " << id;
  }
}

TEST(IdIndexTest, ARebuildForgetsTheTilesBefore) {
  IdIndex index;
  // Goes from widely spread ids to close ones and then to none, so entries of an earlier build
  // must not survive in either form.
  index.Build(Tiles({1000000, -5, 3}));
  index.Build(Tiles({3, 4}));
  EXPECT_EQ(index.Find(3), 0);
  EXPECT_EQ(index.Find(4), 1);
  EXPECT_EQ(index.Find(1000000), IdIndex::NONE);
  EXPECT_EQ(index.Find(-5), IdIndex::NONE);
  index.Build({});
  EXPECT_EQ(index.Find(3), IdIndex::NONE);
}

}  // namespace
