#include "game/core/geometry/CoverageGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace Framework {
namespace {

struct Box {
  float minX, minY, maxX, maxY;
};

// A little wider than the corners, so rounding in the exact test can never find an overlap
// the boxes miss.
Box BoundsOf(const ObbCorners& c) {
  Box b{c.p[0].x, c.p[0].y, c.p[0].x, c.p[0].y};
  for (const auto& p : c.p) {
    b.minX = std::min(b.minX, p.x);
    b.maxX = std::max(b.maxX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxY = std::max(b.maxY, p.y);
  }
  const float reach = std::max({std::fabs(b.minX), std::fabs(b.maxX), std::fabs(b.minY), std::fabs(b.maxY), 1.0f});
  const float margin = 1e-3f + reach * 1e-5f;
  return {b.minX - margin, b.minY - margin, b.maxX + margin, b.maxY + margin};
}

bool Finite(const Box& b) {
  return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

bool Meet(const Box& a, const Box& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// One layer's tiles bucketed in square cells at least as large as any of its tiles, so
// each tile lies in at most 2 x 2 cells.
class LayerGrid {
 public:
  explicit LayerGrid(const std::vector<ObbCorners>& tiles) {
    boxes_.reserve(tiles.size());
    float extent = 1;
    for (const auto& t : tiles) {
      boxes_.push_back(BoundsOf(t));
      const Box& b = boxes_.back();
      if (IsDegenerate(t)) {
        everywhere_.push_back(static_cast<int>(boxes_.size()) - 1);
        continue;
      }
      if (!Finite(b)) {
        scanAll_ = true;
        continue;
      }
      extent = std::max({extent, b.maxX - b.minX, b.maxY - b.minY});
    }
    cell_ = extent;
    if (scanAll_) return;
    cells_.reserve(boxes_.size() * 2);
    for (int i = 0; i < static_cast<int>(boxes_.size()); ++i) {
      const Box& b = boxes_[static_cast<std::size_t>(i)];
      if (std::binary_search(everywhere_.begin(), everywhere_.end(), i)) continue;
      const auto [x0, x1, y0, y1] = Span(b);
      for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y) cells_[Key(x, y)].push_back(i);
    }
  }

  // Indices (ascending) of the tiles whose boxes meet `query`, and of those no box bounds.
  void Candidates(const ObbCorners& tile, std::vector<int>& out) const {
    out.clear();
    const Box query = BoundsOf(tile);
    if (!Finite(query) || IsDegenerate(tile)) {  // leave such corners to the exact test
      for (int i = 0; i < static_cast<int>(boxes_.size()); ++i) out.push_back(i);
      return;
    }
    const auto [x0, x1, y0, y1] = Span(query);
    const double cellsCovered = (static_cast<double>(x1 - x0) + 1) * (static_cast<double>(y1 - y0) + 1);
    if (scanAll_ || cellsCovered > static_cast<double>(boxes_.size())) {
      for (int i = 0; i < static_cast<int>(boxes_.size()); ++i)
        if (Meet(query, boxes_[static_cast<std::size_t>(i)]) ||
            std::binary_search(everywhere_.begin(), everywhere_.end(), i))
          out.push_back(i);
      return;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
      for (std::int64_t y = y0; y <= y1; ++y) {
        auto it = cells_.find(Key(x, y));
        if (it == cells_.end()) continue;
        for (int i : it->second)
          if (Meet(query, boxes_[static_cast<std::size_t>(i)])) out.push_back(i);
      }
    out.insert(out.end(), everywhere_.begin(), everywhere_.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  struct CellSpan {
    std::int64_t x0, x1, y0, y1;
  };
  [[nodiscard]] std::int64_t CellOf(float v) const {
    const double c = std::floor(static_cast<double>(v) / static_cast<double>(cell_));
    return static_cast<std::int64_t>(std::clamp(c, -1.0e15, 1.0e15));
  }
  [[nodiscard]] CellSpan Span(const Box& b) const {
    return {CellOf(b.minX), CellOf(b.maxX), CellOf(b.minY), CellOf(b.maxY)};
  }
  static std::uint64_t Key(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(y);
  }

  std::vector<Box> boxes_;
  float cell_ = 1;
  bool scanAll_ = false;
  std::vector<int> everywhere_;  // degenerate tiles, ascending
  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

std::vector<int> LayerStarts(std::span<const std::vector<ObbCorners>> layers) {
  std::vector<int> starts;
  int next = 0;
  for (const auto& layer : layers) {
    starts.push_back(next);
    next += static_cast<int>(layer.size());
  }
  starts.push_back(next);
  return starts;
}

}  // namespace

Coverage CollectCoverageAllPairs(std::span<const std::vector<ObbCorners>> layers) {
  const auto starts = LayerStarts(layers);
  Coverage result;
  result.children.resize(static_cast<std::size_t>(starts.back()));
  result.weight.assign(static_cast<std::size_t>(starts.back()), 0);
  for (std::size_t i = layers.size(); i-- > 1;)
    for (std::size_t j = i; j-- > 0;)
      for (std::size_t u = 0; u < layers[i].size(); ++u)
        for (std::size_t t = 0; t < layers[j].size(); ++t)
          if (ObbIntersects(layers[i][u], layers[j][t])) {
            const int upper = starts[i] + static_cast<int>(u);
            const int lower = starts[j] + static_cast<int>(t);
            result.children[static_cast<std::size_t>(upper)].push_back(lower);
            ++result.weight[static_cast<std::size_t>(lower)];
          }
  return result;
}

Coverage CollectCoverageGrid(std::span<const std::vector<ObbCorners>> layers) {
  const auto starts = LayerStarts(layers);
  Coverage result;
  result.children.resize(static_cast<std::size_t>(starts.back()));
  result.weight.assign(static_cast<std::size_t>(starts.back()), 0);
  std::vector<LayerGrid> grids;
  grids.reserve(layers.size());
  for (const auto& layer : layers) grids.emplace_back(layer);

  std::vector<int> candidates;
  for (std::size_t i = layers.size(); i-- > 1;)
    for (std::size_t j = i; j-- > 0;)
      for (std::size_t u = 0; u < layers[i].size(); ++u) {
        grids[j].Candidates(layers[i][u], candidates);
        for (int t : candidates)
          if (ObbIntersects(layers[i][u], layers[j][static_cast<std::size_t>(t)])) {
            const int upper = starts[i] + static_cast<int>(u);
            const int lower = starts[j] + t;
            result.children[static_cast<std::size_t>(upper)].push_back(lower);
            ++result.weight[static_cast<std::size_t>(lower)];
          }
      }
  return result;
}

}  // namespace Framework
