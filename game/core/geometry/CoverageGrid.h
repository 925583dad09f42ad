#pragma once
// Which tiles cover which, from their rectangles, layer by layer. Tiles are numbered across
// layers, layer 0 first, in order within a layer. For every tile of layer i and every lower
// layer j (from i-1 down to 0), the tiles of j it overlaps are its children, in j's order;
// tiles of one layer never cover each other.
#include <span>
#include <vector>

#include "game/core/geometry/ObbShape.h"

namespace Framework {

struct Coverage {
  std::vector<std::vector<int>> children;  // per tile: covered tiles, nearest layer first
  std::vector<int> weight;                 // per tile: how many tiles cover it
};

// Every pair of every two layers tested: the reference the broad phase must equal.
[[nodiscard]] Coverage CollectCoverageAllPairs(std::span<const std::vector<ObbCorners>> layers);
// The same result, order included, testing only pairs whose bounding boxes meet on a grid.
[[nodiscard]] Coverage CollectCoverageGrid(std::span<const std::vector<ObbCorners>> layers);

}  // namespace Framework
