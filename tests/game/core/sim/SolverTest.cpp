#include "game/core/sim/Solver.h"

#include <gtest/gtest.h>

#include "TowerLevels.h"

using namespace Game::Korrow::Sim;

namespace {

PlayModel SolverModel(const SimTest::TowerLevel& made) {
  std::string error;
  auto model = PlayModel::Build(made.level, made.types, kBarSlots, error);
  EXPECT_TRUE(model) << error;
  return std::move(*model);
}

// Every order of taps that clears the board, counted by trying them all.
int CountWins(PlayModel& model) {
  if (model.Won()) return 1;
  int wins = 0;
  for (const int tile : model.FreeTiles()) {
    const TapOutcome outcome = model.Tap(tile);
    if (outcome != TapOutcome::Lost) wins += CountWins(model);
    model.Undo();
  }
  return wins;
}

TEST(Solver, FindsTheOnlyWinningOrderOfAHandMadeLevel) {
  PlayModel model = SolverModel(SimTest::OneWayLevel());
  ASSERT_EQ(CountWins(model), 1);
  const SolveResult result = Solve(model, 1'000'000);
  ASSERT_EQ(result.answer, SolveAnswer::Winnable);
  // The right tower top to bottom, then the left one: in file order (bottom layer first) the
  // right tower's tiles are the odd ones up to layer 7, then layers 8 and 9 hold it alone.
  std::vector<std::int32_t> ids;
  for (const int tile : result.taps) ids.push_back(model.TileId(tile));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{17, 16, 15, 13, 11, 9, 7, 5, 3, 1, 14, 12, 10, 8, 6, 4, 2, 0}));
  EXPECT_GT(result.statesVisited, 18u);
  // The model is left as it was given.
  EXPECT_EQ(model.TilesLeft(), 18);
  for (const int tile : result.taps) ASSERT_NE(model.Tap(tile), TapOutcome::Lost);
  EXPECT_TRUE(model.Won());
}

TEST(Solver, ATypeBuriedBeyondTheBarsReachIsUnwinnable) {
  PlayModel model = SolverModel(SimTest::HopelessLevel());
  const SolveResult result = Solve(model, 1'000'000);
  EXPECT_EQ(result.answer, SolveAnswer::Unwinnable);
  EXPECT_TRUE(result.taps.empty());
  // Every way the free third tower's group can be fitted in was tried.
  EXPECT_GT(result.statesVisited, 6u);
  EXPECT_EQ(CountWins(model), 0);
}

TEST(Solver, TheStateBoundMakesTheAnswerUnknown) {
  PlayModel model = SolverModel(SimTest::HopelessLevel());
  const SolveResult result = Solve(model, 5);
  EXPECT_EQ(result.answer, SolveAnswer::Unknown);
  // The bound holds the search through every order; the lookahead line before it adds its taps.
  EXPECT_LE(result.statesVisited, 5u + 24);
}

TEST(Solver, TriesGroupsFirstThenMatchesThenWhatUncoversMost) {
  // Bar: two 4s and a 3. Free: a 4 (completes), a 3 (matches), a 9 over an 8, a 9 alone.
  auto made = SimTest::Towers({{9, 8, 8}, {3}, {4}, {9}, {4, 4, 3}});
  PlayModel model = SolverModel(made);
  constexpr std::int32_t kRightTower = 4 * 200 - 300;
  for (int i = 0; i < 3; ++i) {
    const auto free = model.FreeTiles();
    const auto right = std::find_if(free.begin(), free.end(), [&](int tile) {
      return made.level.b[static_cast<std::size_t>(tile)].p.x == kRightTower;
    });
    ASSERT_NE(right, free.end());
    model.Tap(*right);
  }
  const auto order = PromisingTaps(model);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(model.TypeOf(order[0]), 4);
  EXPECT_EQ(model.TypeOf(order[1]), 3);
  EXPECT_EQ(model.TypeOf(order[2]), 9);
  EXPECT_EQ(model.WouldFree(order[2]), 1);
}

}  // namespace
