/*
 * Tests the parts a deal is built from: the pool of tiles per type, the list shuffle, and the
 * spawner that picks the side tiles come from. The pool is filled in groups of three and then
 * emptied by batch draws, each limited to the lowest labels unless these run out. Filling it again
 * starts over. The shuffle and the spawner's reset use the global random state, so tests that need
 * a fixed outcome set the seed first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/core/deal/PositionSpawner.h"
#include "game/core/deal/RandomUtil.h"
#include "game/core/deal/TypePool.h"
#include "stage/random/Random.h"

using namespace Game::Korrow;

namespace {

TEST(TypePool, FillsWholeGroupsLowerTypesFirst) {
  struct Case {
    int types, tiles;
    std::vector<std::int32_t> entries;
  };
  // 30 tiles are 10 groups: two for each of 4 types, and the two left over go to types 0 and 1,
  // giving 9, 9, 6, 6. A total that is no multiple of three is rounded up: 10 becomes 12, or 6, 3,
  // 3. Types left without a group get no entry.
  const Case cases[] = {{4, 30, {9, 9, 6, 6}}, {5, 9, {3, 3, 3}}, {3, 10, {6, 3, 3}}, {2, 0, {}}, {0, 9, {}}};
  for (const auto& c : cases) {
    TypePool pool;
    pool.InitPool(c.types, c.tiles);
    EXPECT_EQ(pool.TypeList(), c.entries) << c.types << " types, " << c.tiles << " tiles";
    std::vector<std::int32_t> order = pool.TypeEnum();
    std::sort(order.begin(), order.end());
    // After sorting, place t must hold t, so the order contains every type once, even types that
    // received no tiles.
    for (int t = 0; t < static_cast<int>(order.size()); ++t) EXPECT_EQ(order[static_cast<std::size_t>(t)], t);
    EXPECT_EQ(static_cast<int>(order.size()), std::max(c.types, 0));
  }
  TypePool pool;
  pool.InitPool(5, 9);
  // Type 4 is valid but got no group from 9 tiles, and -1 is no type at all; both read as zero.
  EXPECT_EQ(pool.HaveValue(4), 0);
  EXPECT_EQ(pool.HaveValue(-1), 0);
  EXPECT_FALSE(pool.TryGetValue(4));
  // A successful call also takes one tile, so the 3 of type 2 become 2.
  EXPECT_TRUE(pool.TryGetValue(2));
  EXPECT_EQ(pool.HaveValue(2), 2);
}

TEST(TypePool, AnOrderedDrawWithRoomTakesOneOfEachLabel) {
  Stage::Random::Seed(5);
  TypePool pool;
  // Six tiles of each label, so no label runs dry and a single ascending pass can serve the whole
  // batch.
  pool.InitPool(8, 48);
  const auto labels = pool.GetRangeValue(8, 6, false, false);
  EXPECT_EQ(std::set<std::int32_t>(labels.begin(), labels.end()), (std::set<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(TypePool, ABatchStaysWithinItsAllowedLabels) {
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    Stage::Random::Seed(seed);
    TypePool pool;
    // Each type has 60 tiles, so the three allowed ones can fill a batch of 7 with no need to
    // widen.
    pool.InitPool(5, 300);
    const auto labels = pool.GetRangeValue(3, 7, false, true);
    ASSERT_EQ(labels.size(), 7u);
    for (auto label : labels) EXPECT_LT(label, 3) << "seed " << seed;
  }
}

TEST(TypePool, OneAllowedTypeStillFillsTheBatchByWidening) {
  Stage::Random::Seed(9);
  TypePool pool;
  pool.InitPool(4, 12);  // 3 of each
  // Label 0 has only 3 of the 12 tiles wanted, so the limit has to grow step by step to all four
  // types.
  const auto labels = pool.GetRangeValue(1, 12, false, true);
  EXPECT_EQ(labels.size(), 12u);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(pool.HaveValue(t), 0);
  // More passes than tiles drawn means that at least one pass found nothing to take.
  EXPECT_GT(pool.LastPassCount(), 12);
}

TEST(TypePool, ABatchNeverWaitsForTilesThatAreNotThere) {
  TypePool pool;
  pool.InitPool(2, 6);
  EXPECT_EQ(pool.GetRangeValue(2, 9, false, true).size(), 6u);
  pool.InitPool(2, 6);
  EXPECT_EQ(pool.GetRangeValue(2, 6, true, false).size(), 3u);  // reverse passes never reach label 0
}

TEST(RandomUtil, ShufflesEveryElementAndEmptiesTheInput) {
  std::vector<int> empty;
  EXPECT_TRUE(RandomUtil::RandomList(empty).empty());
  std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
  Stage::Random::Seed(3);
  auto first = RandomUtil::RandomList(list);
  // The elements are moved out of the argument, which is why the replay below needs a list of its
  // own.
  EXPECT_TRUE(list.empty());
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  std::vector<int> again{1, 2, 3, 4, 5, 6, 7, 8};
  Stage::Random::Seed(3);
  EXPECT_EQ(RandomUtil::RandomList(again), first);
}

TEST(PositionSpawner, SidesComeInTurnAfterTheStart) {
  PositionSpawner spawner(3);
  // Left, bottom, right, top, then left again: the fifth position shows the wrap-around.
  const Stage::Vector3 expected[] = {{-1500, 0, 0}, {0, -1500, 0}, {1500, 0, 0}, {0, 1500, 0}, {-1500, 0, 0}};
  for (const auto& e : expected) EXPECT_EQ(spawner.GetPosition(), e);
  std::set<int> starts;
  // With four equally likely sides, 64 draws miss one of them about once in 25 million runs.
  for (int i = 0; i < 64; ++i) {
    spawner.Reset();
    starts.insert(spawner.StartIndex());
  }
  EXPECT_EQ(starts, (std::set<int>{0, 1, 2, 3}));
}

}  // namespace
