// The simulated players on the real level manager, clear bar and tiles of the game-play scene.
#include "game/core/sim/PlayRunner.h"

#include <gtest/gtest.h>

#include "GameScene.h"
#include "TowerLevels.h"
#include "game/core/sim/Solver.h"

using namespace Game::Korrow;
using namespace Game::Korrow::Sim;

namespace {

// The scene is declared before the runner because members are built in that order and the runner's
// constructor takes the scene's app and manager.
struct PlayRunnerTest : ::testing::Test {
  GameTest::GameScene scene;
  // The comma expression runs Prepare() first and then yields the manager, so the runner is handed
  // one that is already prepared.
  PlayRunner runner{scene.app(), (scene.manager().Prepare(), scene.manager())};

  static PlayModel Model(const SimTest::TowerLevel& made) {
    std::string error;
    auto model = PlayModel::Build(made.level, made.types, kBarSlots, error);
    EXPECT_TRUE(model) << error;
    return std::move(*model);
  }
  // Solver and model speak of tiles by index, while Replay is given tile ids, so orders are
  // translated before they are replayed.
  static std::vector<std::int32_t> Ids(const PlayModel& model, const std::vector<int>& tiles) {
    std::vector<std::int32_t> ids;
    for (const int tile : tiles) ids.push_back(model.TileId(tile));
    return ids;
  }
};

TEST_F(PlayRunnerTest, TheSolversWinningOrderWinsInTheRealGame) {
  const auto made = SimTest::OneWayLevel();
  PlayModel model = Model(made);
  const SolveResult solved = Solve(model, 1'000'000);
  ASSERT_EQ(solved.answer, SolveAnswer::Winnable);
  bool victory = false;
  // The handler writes to a local of the test, while the manager belongs to the fixture's scene
  // and lives longer; hence the unbinding by token below.
  const auto token = scene.manager().BindVictoryEvent([&] { victory = true; });
  const RunRecord record = runner.Replay(made.level, {.difficulty = 6}, made.types, Ids(model, solved.taps));
  scene.manager().UnBindVictoryEvent(token);
  EXPECT_EQ(record.error, "");
  EXPECT_TRUE(record.won);
  EXPECT_TRUE(victory);
  EXPECT_EQ(record.taps, 18);
  EXPECT_TRUE(scene.manager().BlockDic().empty());
}

TEST_F(PlayRunnerTest, AnOrderTheModelLosesFailsInTheRealGame) {
  const auto made = SimTest::OneWayLevel();
  PlayModel model = Model(made);
  // The left tower first: the model loses on the way.
  std::vector<int> taps;
  TapOutcome outcome = TapOutcome::Playing;
  // The left tower's eight tiles leave 1, 1, 0, 5 and 5, since its three 3s go as a group. The two
  // 2s on top of the right tower then fill the seventh slot, so the loss comes on the tenth tap
  // with four types in the bar.
  while (outcome == TapOutcome::Playing) {
    const auto free = model.FreeTiles();
    taps.push_back(free.front());
    outcome = model.Tap(free.front());
  }
  ASSERT_EQ(outcome, TapOutcome::Lost);
  bool failed = false;
  const auto token = scene.manager().BindFailedEvent([&] { failed = true; });
  const RunRecord record = runner.Replay(made.level, {.difficulty = 6}, made.types, Ids(model, taps));
  scene.manager().UnBindFailedEvent(token);
  EXPECT_EQ(record.error, "");
  EXPECT_FALSE(record.won);
  EXPECT_TRUE(failed);
  // The losing tap counts too.
  EXPECT_EQ(record.taps, static_cast<int>(taps.size()));
  EXPECT_EQ(record.lostBarTypes, model.BarTypes());
  EXPECT_EQ(scene.bar().GetUsedCount(), 7);
}

// Jumping the clock from event to event plays exactly as frames of 1/64 s do, continues included.
TEST_F(PlayRunnerTest, EventSteppedRunsEqualFrameSteppedRuns) {
  const LevelData level = GameTest::FixtureLevel("level30.txt");
  std::string error;
  int continued = 0;
  for (const char* name : {"random", "greedy", "lookahead:2"}) {
    auto policy = MakePolicy(name, error);
    ASSERT_TRUE(policy) << error;
    for (std::uint64_t run = 0; run < 4; ++run) {
      // Both runs of a pair get the same seed, so they differ in nothing but how the clock
      // advances.
      const std::uint64_t seed = RunSeed(7, run);
      const RunRecord jumped = runner.Play(level, {.difficulty = 5, .stepping = Stepping::EventToEvent}, seed, *policy);
      // Read before the second Play, after which playedSeconds() speaks of the framed run.
      const double jumpedTime = runner.playedSeconds();
      const RunRecord framed = runner.Play(level, {.difficulty = 5, .stepping = Stepping::FrameByFrame}, seed, *policy);
      EXPECT_EQ(jumped.error, "") << name << " run " << run;
      EXPECT_EQ(jumped, framed) << name << " run " << run;
      EXPECT_FALSE(jumped.tapped.empty());
      // The condition binds before the ?:, so a run adds at most one: for having taken continues,
      // or for a loss with a negative continue count.
      continued += jumped.continues > 0 || (!jumped.won && jumped.continues < 0) ? 1 : 0;
      // Frames round each wait up to a frame; the game time is close, not equal.
      EXPECT_GT(runner.playedSeconds() - jumpedTime, 0.0);
    }
  }
  EXPECT_GT(continued, 0) << "the sample should take continues after failures too";
}

TEST_F(PlayRunnerTest, ARunIsTheSameWhateverWasPlayedBefore) {
  const LevelData level = GameTest::FixtureLevel("level30.txt");
  const LevelData other = GameTest::FixtureLevel("level15.txt");
  std::string error;
  auto policy = MakePolicy("random", error);
  // One policy object serves all three runs, so neither it nor the scene may carry anything from
  // one run into the next.
  const RunRecord first = runner.Play(level, {.difficulty = 4}, RunSeed(3, 1), *policy);
  (void)runner.Play(other, {.difficulty = 6}, RunSeed(3, 5), *policy);
  const RunRecord again = runner.Play(level, {.difficulty = 4}, RunSeed(3, 1), *policy);
  EXPECT_EQ(first.error, "");
  EXPECT_EQ(first, again);
}

TEST_F(PlayRunnerTest, TheSolverPlayerWinsEveryDealItCallsWinnable) {
  const LevelData level = GameTest::FixtureLevel("level30.txt");
  std::string error;
  auto solver = MakePolicy("solver", error);
  for (std::uint64_t run = 0; run < 5; ++run) {
    const RunRecord record = runner.Play(level, {.difficulty = 5}, RunSeed(11, run), *solver);
    EXPECT_EQ(record.error, "");
    ASSERT_TRUE(record.solvable);
    // The equality works both ways: a deal answered Unwinnable or Unknown must also end in a loss.
    EXPECT_EQ(record.won, *record.solvable == SolveAnswer::Winnable) << run;
  }
}

}  // namespace
