#pragma once
// The figures of a play-test batch, per level and policy and for the whole set: the win rate
// with its 95% interval, taps, how the lost runs ended, the continues a win needed and,
// for the solver, how many deals can be won at all. As a table, as JSON and as a chart.
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/sim/PlayRunner.h"
#include "stage/render/RgbaImage.h"

namespace Levels {

struct Figures {
  std::string level;  // the file, or "set" for all of them
  std::string policy;
  int runs = 0;
  int wins = 0;  // without a continue
  double winRate = 0;
  double low = 0, high = 0;  // the 95% (Wilson) interval of the win rate
  double meanTaps = 0, sdTaps = 0;
  std::map<int, int> lostByBarTypes;   // types in the full bar -> lost runs
  std::map<int, int> winsByContinues;  // continues needed -> runs won with them
  int neverWon = 0;                    // not won within the continues allowed
  bool solved = false;                 // the solver's answers below are known
  int winnable = 0, unwinnable = 0, unknown = 0;
  int errors = 0;
  std::string firstError;
};

// The 95% Wilson score interval of `wins` in `runs`.
void WinInterval(int wins, int runs, double& low, double& high);

[[nodiscard]] Figures Summarise(std::string level, std::string policy,
                                const std::vector<Game::Korrow::Sim::RunRecord>& runs);

void PrintTable(std::ostream& out, const std::vector<Figures>& rows, int maxContinues);
[[nodiscard]] std::string ToJson(const std::vector<Figures>& levels, const std::vector<Figures>& set, int maxContinues);
// Win rate per level in file order, a line per policy with its interval, 0 to 100%.
[[nodiscard]] Stage::RgbaImage DrawChart(const std::vector<Figures>& levels, const std::vector<std::string>& policies);

}  // namespace Levels
