// The whole frame of the demo game's busiest screen beside the 16.7 ms of a 60 fps frame: the
// last level's 342 tiles on the play screen, tiles flying to the bar and back and the board
// flying in again, and over it the view of a win with its stars and coins flying, opened
// again every two seconds; with the scripts' own frame work, the views and the drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>
#include <string>

#include "bench/support/BenchResults.h"
#include "game/core/bar/ClearBar.h"
#include "game/core/manager/LevelManager.h"
#include "stage/render/RenderSystem.h"
#include "tests/play/DemoGame.h"

namespace {

constexpr double kFrameBudgetNs = 1e9 / 60;
constexpr double kFrame = 1.0 / 60;

// Keeps tiles in the air: a tap on a free tile every few frames, the bar emptied again by
// take-backs before it fills, and every two seconds the board rearranged and flown in again.
constexpr const char* kWin = R"(
  local view = require("app.play.view")
  if shownWin then view.close(shownWin) end
  shownWin = require("app.play.victory").open({ level = 20, stars = 3, coins = 30, coinsBefore = 0, hasNext = false },
    { next = function() end, levels = function() end }))";

void KeepBusy(PlayTest::DemoGame& game, int frame) {
  auto* manager = PlayTest::DemoGame::manager();
  if (frame % 120 == 0) (void)game.Lua(kWin);
  if (frame % 120 == 119) manager->Rearrange();
  if (frame % 8 != 0) return;
  if (manager->GetUsedCount() >= 4) {
    (void)manager->Back();
    return;
  }
  // A tile of a type the bar holds none of: no group forms, and the board stays whole.
  std::set<int> inBar;
  for (const auto& tile : manager->clearBar->CurrentList())
    if (tile) inBar.insert(tile->type);
  const Game::Korrow::Block* pick = nullptr;
  for (const auto* tile : PlayTest::DemoGame::FreeTiles())
    if (!inBar.contains(tile->type)) pick = tile;
  if (!pick) return;
  const auto point = PlayTest::DemoGame::ScreenPointOf(*pick);
  // Down in one frame, up in the next: the click lands in the frames that follow.
  game.input().Press(point.x, point.y);
  game.input().Release(point.x, point.y);
}

void BM_Korrow_PlayFrameOfTheLastLevel(benchmark::State& state) {
  PlayTest::DemoGame game;
  const std::string started = game.Start();
  if (!BenchSupport::WorkDone(state, started.empty(), started)) return;
  const std::string opened = game.Lua("require('app.play').start(20, function() end)");
  if (!BenchSupport::WorkDone(state, opened.empty(), opened)) return;
  game.RunUntil([] { return PlayTest::DemoGame::FreeTiles().size() > 10; });
  int frame = 0;
  for (auto _ : state) {
    KeepBusy(game, frame++);
    game.app().Step(kFrame);
  }
  const auto* manager = PlayTest::DemoGame::manager();
  const auto drawn = game.app().Module<Stage::RenderSystem>().lastFrame().items.size();
  BenchSupport::WorkDone(
      state, manager && manager->GetTotalEliminateCount() == 114 && manager->EliminateCount() == 114 && drawn > 300,
      "the board is not whole in play: " + std::to_string(drawn) + " items drawn");
  state.counters["items"] = static_cast<double>(drawn);
  BenchSupport::WorkDone(state, PlayTest::DemoGame::Showing("view_play_victory"), "the win's view is not open");
}

BENCHMARK(BM_Korrow_PlayFrameOfTheLastLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  std::printf("\nOne frame of the play screen on the last level, tiles and coins in the air, beside a 60 fps frame\n");
  const double frame = reporter.Nanoseconds("BM_Korrow_PlayFrameOfTheLastLevel");
  BenchSupport::Results::PrintComparison("play frame vs 16.7 ms", frame / 1e6, kFrameBudgetNs / 1e6, "ms");
  BenchSupport::Results::PrintGoal("play frame, share of 16.7 ms", 100 * frame / kFrameBudgetNs, "%", 20);
  const int status = reporter.Finish();
  benchmark::Shutdown();
  return status;
}
