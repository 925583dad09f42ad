#include "game/core/geometry/CoverageGrid.h"

#include <algorithm>
#include <array>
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

// What the exact test needs of one tile alone, worked out once instead of for every pair:
// its two axes and its own projections on them. The pair test then makes the same calls on
// the same values as ObbIntersects, so it decides every pair alike.
struct Tested {
  const ObbCorners* corners;
  std::array<Stage::Vector2, 2> axes;
  std::array<ObbProjection, 2> own;
};

Tested Prepare(const ObbCorners& c) {
  const auto axes = ObbAxes(c, c);
  return {&c, {axes[0], axes[1]}, {Project(c, axes[0]), Project(c, axes[1])}};
}

// ObbIntersects(upper, lower), stopping at the first separating axis.
bool Intersects(const Tested& upper, const Tested& lower) {
  for (std::size_t k = 0; k < 2; ++k)
    if (Separates(upper.own[k], Project(*lower.corners, upper.axes[k]))) return false;
  for (std::size_t k = 0; k < 2; ++k)
    if (Separates(Project(*upper.corners, lower.axes[k]), lower.own[k])) return false;
  return true;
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
    std::vector<CellSpan> spans(boxes_.size());
    bool any = false;
    CellSpan all{};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (std::binary_search(everywhere_.begin(), everywhere_.end(), static_cast<int>(i))) continue;
      spans[i] = Span(boxes_[i]);
      all = any ? CellSpan{std::min(all.x0, spans[i].x0), std::max(all.x1, spans[i].x1), std::min(all.y0, spans[i].y0),
                           std::max(all.y1, spans[i].y1)}
                : spans[i];
      any = true;
    }
    // A board is compact: its cells fit one flat table, tiles listed per cell in order.
    const double area =
        any ? (static_cast<double>(all.x1 - all.x0) + 1) * (static_cast<double>(all.y1 - all.y0) + 1) : 0;
    if (any && area <= 4.0 * static_cast<double>(boxes_.size()) + 64) {
      dense_ = true;
      all_ = all;
      const auto columns = static_cast<std::size_t>(all.y1 - all.y0 + 1);
      starts_.assign(static_cast<std::size_t>(area) + 1, 0);
      auto cellIndex = [&](std::int64_t x, std::int64_t y) {
        return static_cast<std::size_t>(x - all.x0) * columns + static_cast<std::size_t>(y - all.y0);
      };
      const auto each = [&](auto&& visit) {
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
          if (std::binary_search(everywhere_.begin(), everywhere_.end(), static_cast<int>(i))) continue;
          for (std::int64_t x = spans[i].x0; x <= spans[i].x1; ++x)
            for (std::int64_t y = spans[i].y0; y <= spans[i].y1; ++y) visit(cellIndex(x, y), static_cast<int>(i));
        }
      };
      each([&](std::size_t cell, int) { ++starts_[cell + 1]; });
      for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
      items_.resize(starts_.back());
      std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
      each([&](std::size_t cell, int i) { items_[filled[cell]++] = i; });
      return;
    }
    cells_.reserve(boxes_.size() * 2);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (std::binary_search(everywhere_.begin(), everywhere_.end(), static_cast<int>(i))) continue;
      for (std::int64_t x = spans[i].x0; x <= spans[i].x1; ++x)
        for (std::int64_t y = spans[i].y0; y <= spans[i].y1; ++y) cells_[Key(x, y)].push_back(static_cast<int>(i));
    }
  }

  // Indices (ascending) of the tiles whose boxes meet `query`, and of those no box bounds.
  void Candidates(const Box& query, bool degenerate, std::vector<int>& out) const {
    out.clear();
    if (!Finite(query) || degenerate) {  // leave such corners to the exact test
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
    if (dense_) {
      // Cells beyond the table hold no tile.
      const auto columns = static_cast<std::size_t>(all_.y1 - all_.y0 + 1);
      for (std::int64_t x = std::max(x0, all_.x0); x <= std::min(x1, all_.x1); ++x)
        for (std::int64_t y = std::max(y0, all_.y0); y <= std::min(y1, all_.y1); ++y) {
          const std::size_t cell =
              static_cast<std::size_t>(x - all_.x0) * columns + static_cast<std::size_t>(y - all_.y0);
          for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
            const int i = items_[k];
            if (Meet(query, boxes_[static_cast<std::size_t>(i)])) out.push_back(i);
          }
        }
    }
    for (std::int64_t x = x0; !dense_ && x <= x1; ++x)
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
  // The flat table: cells x-major over `all_`, tiles of cell c at items_[starts_[c]..starts_[c+1]).
  bool dense_ = false;
  CellSpan all_{};
  std::vector<std::uint32_t> starts_;
  std::vector<int> items_;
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

  std::vector<std::vector<Tested>> tested(layers.size());
  for (std::size_t l = 0; l < layers.size(); ++l) {
    tested[l].reserve(layers[l].size());
    for (const auto& tile : layers[l]) tested[l].push_back(Prepare(tile));
  }

  std::vector<int> candidates;
  for (std::size_t i = layers.size(); i-- > 1;) {
    std::vector<Box> queries;
    std::vector<char> degenerate;
    queries.reserve(layers[i].size());
    degenerate.reserve(layers[i].size());
    for (const auto& tile : layers[i]) {
      queries.push_back(BoundsOf(tile));
      degenerate.push_back(IsDegenerate(tile) ? 1 : 0);
    }
    for (std::size_t j = i; j-- > 0;)
      for (std::size_t u = 0; u < layers[i].size(); ++u) {
        grids[j].Candidates(queries[u], degenerate[u] != 0, candidates);
        for (int t : candidates)
          if (Intersects(tested[i][u], tested[j][static_cast<std::size_t>(t)])) {
            const int upper = starts[i] + static_cast<int>(u);
            const int lower = starts[j] + t;
            result.children[static_cast<std::size_t>(upper)].push_back(lower);
            ++result.weight[static_cast<std::size_t>(lower)];
          }
      }
  }
  return result;
}

}  // namespace Framework
