#pragma once
// A play-test batch: every run of every level with every policy, in this process or spread
// over worker processes, each with a game-play scene of its own. A run depends only on its
// level, its policy and its own seed, so the records are the same whatever the spread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/core/level/LevelData.h"
#include "game/core/sim/PlayRunner.h"

namespace Levels {

struct Batch {
  std::vector<Game::Korrow::LevelData> levels;
  std::vector<std::string> policies;
  Game::Korrow::Sim::RunSettings settings;
  std::uint64_t seed = 0;
  int runs = 200;
  int jobs = 1;
  std::filesystem::path content;  // the game's content, built (BuildPlayContent)
  std::filesystem::path scratch;  // where the workers keep their data
};

struct BatchResult {
  // Run r of level l with policy p at ((l * policies + p) * runs + r).
  std::vector<Game::Korrow::Sim::RunRecord> records;
  double playedSeconds = 0;  // game time, all runs together
  std::string error;         // a scene or a worker failed
};

// Calls `progress(done, total)` as runs finish.
[[nodiscard]] BatchResult RunBatch(const Batch& batch, const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace Levels
