#pragma once
// The deal a designer tries a level with: the authoring tool's trial deal of T types with a
// secondary difficulty, drawn from a seed. `levels deal` prints it and `levels solve` solves it.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/deal/TypeDeal.h"
#include "game/core/level/LevelData.h"

namespace Levels {

struct DealOptions {
  std::int32_t difficulty = 1;
  std::int32_t sec = 0;
  std::int64_t seed = 0;
};

// --difficulty T (needed, 1 to 27), --sec S and --seed N from parsed options; none, with the
// usage status, when one is missing or out of range.
[[nodiscard]] std::optional<DealOptions> ReadDealOptions(
    const std::map<std::string, std::int64_t, std::less<>>& numbers, std::string_view command, std::ostream& err,
    int& status);

// The trial deal; none, with the problem on `err`, when the authoring scene cannot deal it.
[[nodiscard]] std::optional<Game::Korrow::DealResult> TrialDeal(const std::string& path,
                                                                const Game::Korrow::LevelData& level,
                                                                const DealOptions& options, std::ostream& err);

// The deal's labels per tile, in file order (a layer's labels go to its tiles in file order).
[[nodiscard]] std::vector<std::int32_t> LabelsByTile(const Game::Korrow::LevelData& level,
                                                     const Game::Korrow::DealResult& deal);

}  // namespace Levels
