#pragma once
// The exact solver of one deal: searches every order of taps on the compact model, without
// aids, for one that clears the board. States already shown to lose are remembered by the
// set of tiles taken off the board, so each is searched once.
#include <cstdint>
#include <vector>

#include "game/core/sim/PlayModel.h"

namespace Game::Korrow::Sim {

enum class SolveAnswer { Winnable, Unwinnable, Unknown };

struct SolveResult {
  SolveAnswer answer = SolveAnswer::Unknown;
  std::vector<int> taps;  // winnable: the tiles in tap order, by tile number
  std::uint64_t statesVisited = 0;
};

// Searches from the model's present state, first along one line of the two-tap lookahead
// (most deals that can be won are won on it), then through every order of taps; `maxStates` bounds the states visited,
// and the answer is Unknown once it is reached. The model is left as it was given.
[[nodiscard]] SolveResult Solve(PlayModel& model, std::uint64_t maxStates);

// The free tile whose best continuation `depth` taps deep ends best: a win, then the
// emptiest bar, then the most free tiles; a loss as late as possible. Ties go to the first in
// the order of PromisingTaps.
[[nodiscard]] int BestTapAhead(PlayModel& model, int depth);

// The free tiles in the order a search tries them: one that completes a group, then one
// that matches the bar, then one that uncovers the most; ties by tile number.
[[nodiscard]] std::vector<int> PromisingTaps(const PlayModel& model);

}  // namespace Game::Korrow::Sim
