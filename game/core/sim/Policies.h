#pragma once
// Simulated players: each picks the next free tile to tap on the compact model of the game.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/core/sim/PlayModel.h"
#include "game/core/sim/Random64.h"
#include "game/core/sim/Solver.h"

namespace Game::Korrow::Sim {

class Policy {
 public:
  virtual ~Policy() = default;
  // A fresh board (a new deal, or the board after a continue).
  virtual void Begin(PlayModel& model) { (void)model; }
  // The free tile to tap next, by tile number; the model has at least one free tile.
  virtual int Choose(PlayModel& model, Random64& random) = 0;
  // The solver's answer for the board of the last Begin, for a policy that asks it.
  [[nodiscard]] virtual std::optional<SolveAnswer> Answer() const { return std::nullopt; }
};

// "random", "greedy", "lookahead:K" (K from 1 to 6) or "solver"; none, with an error text,
// for anything else.
[[nodiscard]] std::unique_ptr<Policy> MakePolicy(std::string_view name, std::string& error);

// States the solver policy searches per board before it calls a deal unknown.
inline constexpr std::uint64_t kSolverPolicyStates = 2'000'000;

}  // namespace Game::Korrow::Sim
