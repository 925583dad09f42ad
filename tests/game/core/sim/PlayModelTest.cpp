/*
 * Plays small hand-made tower boards through the model and checks taps, groups of three, losing,
 * undo, taking over a running game and refusing bad records. Each test turns a tower level into a
 * model, changes it by taps or by setting its state, then reads the free tiles, the bar and the
 * remaining count back. The free tiles are asked for anew as the board changes.
 */
#include "game/core/sim/PlayModel.h"

#include <gtest/gtest.h>

#include "TowerLevels.h"

using namespace Game::Korrow::Sim;

namespace {

// A failed build is reported with its error text and replaced by an empty model, so the test can
// go on. `value_or` evaluates its argument on every call, so the empty level is built each time
// and must itself build.
PlayModel TowerModel(const SimTest::TowerLevel& made, int slots = kBarSlots) {
  std::string error;
  auto model = PlayModel::Build(made.level, made.types, slots, error);
  EXPECT_TRUE(model) << error;
  return model.value_or(*PlayModel::Build({}, {}, slots, error));
}

TEST(PlayModel, ATapUncoversWhatItCoveredAndThreeOfAKindLeaveTheBar) {
  PlayModel model = TowerModel(SimTest::Towers({{4, 4, 4}, {5, 5, 5}}));
  ASSERT_EQ(model.FreeTiles().size(), 2u);
  const int first = model.FreeTiles()[0];
  EXPECT_EQ(model.WouldFree(first), 1);
  EXPECT_EQ(model.Tap(first), TapOutcome::Playing);
  EXPECT_EQ(model.BarCount(), 1);
  EXPECT_EQ(model.FreeTiles().size(), 2u);  // the tile under it took its place
  // Index 0 has to be the tower of 4s again, since the bar is expected to hold two 4s next.
  EXPECT_EQ(model.Tap(model.FreeTiles()[0]), TapOutcome::Playing);
  EXPECT_EQ(model.BarContents(), (std::vector<std::int32_t>{4, 4}));
  EXPECT_EQ(model.BarCountAfter(model.FreeTiles()[0]), 0);  // the third completes the group
  EXPECT_EQ(model.Tap(model.FreeTiles()[0]), TapOutcome::Playing);
  EXPECT_EQ(model.BarCount(), 0);
  EXPECT_EQ(model.TilesLeft(), 3);
}

TEST(PlayModel, TheLandingThatFillsTheBarWithoutAGroupLoses) {
  // Seven different types in a row: the seventh fills 7 slots with no three of a kind.
  std::vector<std::int32_t> column;
  // Three rounds give 21 tiles, three of each type, and from the top down no type repeats within
  // seven taps.
  for (int round = 0; round < 3; ++round)
    for (int t = 0; t < 7; ++t) column.push_back(t);
  PlayModel model = TowerModel(SimTest::Towers({column}));
  for (int i = 0; i < 6; ++i) ASSERT_EQ(model.Tap(model.FreeTiles()[0]), TapOutcome::Playing) << i;
  EXPECT_EQ(model.BarTypes(), 6);
  EXPECT_EQ(model.Tap(model.FreeTiles()[0]), TapOutcome::Lost);
  EXPECT_TRUE(model.Lost());
  EXPECT_EQ(model.BarCount(), 7);
}

TEST(PlayModel, UndoPutsEveryPartOfTheStateBack) {
  PlayModel model = TowerModel(SimTest::OneWayLevel());
  // `auto` makes copies here, so later taps cannot change what the undone state is compared with.
  const auto freeBefore = model.FreeTiles();
  const auto keyBefore = model.Key();
  std::vector<int> weights;
  for (int i = 0; i < model.TileCount(); ++i) weights.push_back(model.Weight(i));
  for (int i = 0; i < 8; ++i) model.Tap(model.FreeTiles().back());
  EXPECT_NE(model.Key(), keyBefore);
  for (int i = 0; i < 8; ++i) model.Undo();
  EXPECT_EQ(model.FreeTiles(), freeBefore);
  EXPECT_EQ(model.Key(), keyBefore);
  EXPECT_EQ(model.BarCount(), 0);
  EXPECT_EQ(model.TilesLeft(), 18);
  for (int i = 0; i < model.TileCount(); ++i) EXPECT_EQ(model.Weight(i), weights[static_cast<std::size_t>(i)]) << i;
}

TEST(PlayModel, ABoardTakenFromTheGameKeepsItsBarAndCoverage) {
  PlayModel model = TowerModel(SimTest::Towers({{1, 1, 2}, {2, 2, 1}}));
  // File order is bottom layer first: tiles 4 and 5 are the tops, 2 and 3 the middles. The
  // left top and the right top two are off the board, two of them in the bar.
  std::vector<bool> onBoard(6, true);
  // Tile 5 is off the board and not in the bar, so it counts as already cleared.
  onBoard[4] = onBoard[5] = onBoard[3] = false;
  // Tile 4 is the left top, type 1, and tile 3 the right middle, type 2.
  const std::vector<int> bar{4, 3};
  model.SetState(onBoard, bar);
  EXPECT_EQ(model.TilesLeft(), 3);
  EXPECT_EQ(model.BarContents(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(model.IsFree(2));
  EXPECT_TRUE(model.IsFree(1));
  EXPECT_FALSE(model.IsFree(0));
}

TEST(PlayModel, RecordsThatDoNotFitAreRefusedWithTheTile) {
  auto made = SimTest::Towers({{1, 1, 1}});
  std::string error;
  EXPECT_FALSE(PlayModel::Build(made.level, std::vector<std::int32_t>{1, 1}, kBarSlots, error));
  EXPECT_NE(error.find("2 types for 3 tiles"), std::string::npos) << error;
  made.level.b[2].c = {42};
  EXPECT_FALSE(PlayModel::Build(made.level, made.types, kBarSlots, error));
  EXPECT_NE(error.find("child id 42 names no tile"), std::string::npos) << error;
  // Tile 2 now names itself as its child: the id exists, but its layer is not lower.
  made.level.b[2].c = {2};
  EXPECT_FALSE(PlayModel::Build(made.level, made.types, kBarSlots, error));
  EXPECT_NE(error.find("not on a lower layer"), std::string::npos) << error;
}

}  // namespace
