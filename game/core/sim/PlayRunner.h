#pragma once
// Plays one deal of a level to its end with the real level manager, clear bar and tiles: a
// simulated player picks each tap on the compact model, the tap goes to the tile's own
// pointer handlers (those the event system calls for a finger on it), and the manual clock
// runs until the bar is at rest. After each tap the real game and the model must agree on
// the bar and on the outcome; a run where they do not says so.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/core/level/LevelData.h"
#include "game/core/manager/LevelManager.h"
#include "game/core/sim/PlayClock.h"
#include "game/core/sim/Policies.h"
#include "stage/time/App.h"

namespace Game::Korrow::Sim {

struct RunSettings {
  std::int32_t difficulty = 1;
  std::int32_t secDifficulty = 0;
  int maxContinues = 5;  // continues after failures before a run counts as never won
  Stepping stepping = Stepping::EventToEvent;
};

struct RunRecord {
  bool won = false;                     // cleared without a continue
  int taps = 0;                         // until victory or the first failure
  int lostBarTypes = 0;                 // first failure: different types in the full bar
  int continues = -1;                   // continues the run needed to win; -1 when it did not within the limit
  std::optional<SolveAnswer> solvable;  // the solver policy's answer for the deal
  std::vector<std::int32_t> tapped;     // tile ids in tap order, continues included
  std::string error;                    // set-up failed, or the game and the model disagreed

  bool operator==(const RunRecord&) const = default;
};

// The seed of run `run` of a batch with seed `seed`: each run is reproducible on its own.
[[nodiscard]] std::uint64_t RunSeed(std::uint64_t seed, std::uint64_t run);

class PlayRunner {
 public:
  // The game-play scene's running app and its prepared level manager.
  PlayRunner(Stage::App& app, LevelManager& manager) : app_(app), manager_(manager) {}

  // Deals the level from `runSeed` and plays it with `policy`.
  RunRecord Play(const LevelData& level, const RunSettings& settings, std::uint64_t runSeed, Policy& policy);

  // Plays the given tiles in order on the deal `types` (one per tile in file order) instead
  // of the manager's own; ends at victory, at failure or when the list runs out.
  RunRecord Replay(const LevelData& level, const RunSettings& settings, std::span<const std::int32_t> types,
                   std::span<const std::int32_t> tileIds);

  // Game time the runs so far have played, from each fly-in to each run's end.
  [[nodiscard]] double playedSeconds() const { return playedSeconds_; }

 private:
  class Session;

  Stage::App& app_;
  LevelManager& manager_;
  double playedSeconds_ = 0;
};

}  // namespace Game::Korrow::Sim
