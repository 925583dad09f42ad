#pragma once
// Dealing types to a level's layers: the upper layers first, each drawing from the pool with
// a number of allowed types that grows with its size, so the top of a level starts with few
// types; the bottom layers take what is left. Every label ends with a multiple of 3 tiles.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/core/deal/TypePool.h"

namespace Game::Korrow {

// Pictures there are: a difficulty names at most this many types.
inline constexpr std::int32_t MAX_TYPE_COUNT = 27;

// The difficulty a deal uses: T outside 1 … MAX_TYPE_COUNT is brought to the nearest end,
// with a warning (more types than pictures would leave tiles blank; fewer than one cannot
// be dealt at all).
[[nodiscard]] std::int32_t UsableDifficulty(std::int32_t difficulty);

// Allowed types of the top layer at play time: clamp(min(c / 2, T), 1, T).
[[nodiscard]] std::int32_t CalculateFirstDifficulty(std::int32_t count, std::int32_t difficulty);
// Allowed types of the lower pairs: clamp(min(c / 2, T) + S, 1, T).
[[nodiscard]] std::int32_t CalculateDifficulty(std::int32_t count, std::int32_t difficulty, std::int32_t secDifficulty);

enum class DealKind {
  PlayTime,  // the level manager's set-up
  Trial,     // the authoring tool: S also on the top layer, random starts everywhere
};

struct DealResult {
  std::vector<std::vector<std::int32_t>> labels;  // per layer, element i for tile i
  std::string error;                              // empty when dealt
  // Trial only: false when some batch could not be served by the types it allows.
  bool withinAllowed = true;
};

// Deals `pool` (set up here for the whole level) to layers of the given sizes, bottom first.
// Needs at least two layers; fails with an error text otherwise.
[[nodiscard]] DealResult DealLayers(TypePool& pool, std::span<const std::int32_t> layerSizes, std::int32_t difficulty,
                                    std::int32_t secDifficulty, DealKind kind);

// The lowest usable secondary difficulty of a level for its difficulty: trials with
// S = -1, -2, … ; the last S whose trial kept every batch within its allowed types, or 0
// when S = -1 already does not. The search ends at the first trial that does not, and at
// S = -T at the latest: from there on every allowed number is clamped to 1, so a lower S
// changes nothing.
[[nodiscard]] std::int32_t CalculateSecDifficulty(std::span<const std::int32_t> layerSizes, std::int32_t difficulty);

}  // namespace Game::Korrow
