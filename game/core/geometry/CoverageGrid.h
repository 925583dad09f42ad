#pragma once
// Which tiles cover which, from their rectangles, layer by layer. Tiles are numbered across
// layers, layer 0 first, in order within a layer. For every tile of layer i and every lower
// layer j (from i-1 down to 0), the tiles of j it overlaps are its children, in j's order;
// tiles of one layer never cover each other.
#include <cstddef>
#include <span>
#include <vector>

#include "game/core/geometry/ObbShape.h"

namespace Framework {

struct Coverage {
  // The children of every tile in one list, tile after tile: tile u's are
  // children[first[u]] up to children[first[u + 1]], nearest layer first.
  std::vector<int> first{0};
  std::vector<int> children;
  std::vector<int> weight;  // per tile: how many tiles cover it

  [[nodiscard]] std::span<const int> ChildrenOf(std::size_t tile) const {
    return std::span(children).subspan(static_cast<std::size_t>(first[tile]),
                                       static_cast<std::size_t>(first[tile + 1] - first[tile]));
  }
  bool operator==(const Coverage&) const = default;
};

// Every pair of every two layers tested: the reference the broad phase must equal.
[[nodiscard]] Coverage CollectCoverageAllPairs(std::span<const std::vector<ObbCorners>> layers);
// The same result, order included, testing only pairs whose bounding boxes meet on a grid.
[[nodiscard]] Coverage CollectCoverageGrid(std::span<const std::vector<ObbCorners>> layers);

}  // namespace Framework
