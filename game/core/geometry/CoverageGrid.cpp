#include "game/core/geometry/CoverageGrid.h"

#include "game/core/geometry/ObbArithmetic.h"

#include <algorithm>
#include <array>
#include <bit>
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
  // The relative part grows with the coordinates because float rounding does too: corners reaching
  // 1000 give a margin of 0.001 + 0.01 = 0.011.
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
// its two axes, its own projections on them and its projections on the axes of an unturned
// tile. The pair test then makes the same calls on the same values as ObbIntersects, so it
// decides every pair alike.
struct Tested {
  ObbCorners corners;  // a copy: one tile's test data close together
  std::array<Stage::Vector2, 2> axes;
  std::array<ObbProjection, 2> own;
  std::array<ObbProjection, 2> flat;
  bool unturned = false;  // its axes are those of an unturned tile
  // The axes' bits: tiles whose axes are the same bits project alike.
  std::array<std::uint64_t, 2> turn{};
};

constexpr std::array<Stage::Vector2, 2> kUnturned{Stage::Vector2{1, 0}, Stage::Vector2{0, 1}};

Tested Prepare(const ObbCorners& c) {
  const auto axes = ObbAxes(c, c);
  return {c,
          {axes[0], axes[1]},
          {ProjectCorners(c, axes[0]), ProjectCorners(c, axes[1])},
          {ProjectCorners(c, kUnturned[0]), ProjectCorners(c, kUnturned[1])},
          axes[0] == kUnturned[0] && axes[1] == kUnturned[1],
          {std::bit_cast<std::uint64_t>(axes[0]), std::bit_cast<std::uint64_t>(axes[1])}};
}

// ObbIntersects(upper, lower), stopping at the first separating axis. Projections on equal
// axes are equal (up to the sign of a zero, which no comparison sees), so the ones worked out
// beforehand stand in for them.
bool Intersects(const Tested& upper, const Tested& lower) {
  // Tiles turned alike, to the bit (every unturned tile has the axes (1, 0) and (0, 1)),
  // project each other on the very axes of their own projections, and the last two axes
  // repeat the first two.
  if (((upper.turn[0] ^ lower.turn[0]) | (upper.turn[1] ^ lower.turn[1])) == 0)
    return !RangesApart(upper.own[0], lower.own[0]) && !RangesApart(upper.own[1], lower.own[1]);
  for (std::size_t k = 0; k < 2; ++k)
    if (RangesApart(upper.own[k], upper.unturned ? lower.flat[k] : ProjectCorners(lower.corners, upper.axes[k])))
      return false;
  for (std::size_t k = 0; k < 2; ++k)
    if (RangesApart(lower.unturned ? upper.flat[k] : ProjectCorners(upper.corners, lower.axes[k]), lower.own[k]))
      return false;
  return true;
}

// Cell numbers along the two axes, shared by all layers. Any rounding of the product serves
// as long as the cell number never decreases with v; far out, cells merge into the outermost
// one: slower there, never wrong.
class Cells {
 public:
  // `reach` is a hundredth more than `extent` (which covers the rounding of a box's own
  // width): no box starts further than that before a point it meets. Cells are a fraction of
  // it, narrower across columns than along them, since a query's cost is per column while the
  // cells of a column lie in a row: small cells keep the tiles a query reads near its box.
  explicit Cells(float extent)
      : reach_(static_cast<double>(extent) * 1.01),
        perColumn_(kColumnsPerReach / reach_),
        perRow_(kRowsPerReach / reach_) {}
  [[nodiscard]] std::int64_t X(float v) const { return Of(static_cast<double>(v) * perColumn_); }
  [[nodiscard]] std::int64_t Y(float v) const { return Of(static_cast<double>(v) * perRow_); }
  // The first cell a box meeting a query from its lower side can start in.
  [[nodiscard]] std::int64_t XBefore(float v) const { return Of((static_cast<double>(v) - reach_) * perColumn_); }
  [[nodiscard]] std::int64_t YBefore(float v) const { return Of((static_cast<double>(v) - reach_) * perRow_); }

 private:
  static constexpr double kColumnsPerReach = 2;
  static constexpr double kRowsPerReach = 4;
  static std::int64_t Of(double scaled) {
    const double c = std::floor(scaled);
    if (std::isnan(c)) return 0;  // such a box is never looked up by its cells
    return static_cast<std::int64_t>(std::clamp(c, -1.0e12, 1.0e12));
  }
  double reach_;
  double perColumn_;
  double perRow_;
};

// The cells a query looks in: from the first a box meeting it can start in to its own last.
struct CellSpan {
  std::int64_t x0, x1, y0, y1;
};

// One upper tile's look-up, the same in every lower layer.
struct Query {
  Box box;
  CellSpan span;        // the cells it looks in
  double cellsCovered;  // how many
  bool everything;      // corners no box bounds: every tile is a candidate
};

Query QueryOf(const Cells& cells, const Box& box, bool degenerate) {
  if (!Finite(box) || degenerate) return {box, {}, 0, true};
  const CellSpan span{cells.XBefore(box.minX), cells.X(box.maxX), cells.YBefore(box.minY), cells.Y(box.maxY)};
  return {box, span, (static_cast<double>(span.x1 - span.x0) + 1) * (static_cast<double>(span.y1 - span.y0) + 1),
          false};
}

// Few hits per tile and layer: an insertion sort is all they need.
void SortFew(std::span<int> values) {
  for (std::size_t i = 1; i < values.size(); ++i)
    for (std::size_t k = i; k > 0 && values[k] < values[k - 1]; --k) std::swap(values[k], values[k - 1]);
}

// One layer's tiles bucketed by the lower corner of their boxes: each tile is in one cell,
// and a box meeting a query box has its corner in the query's cells.
class LayerGrid {
 public:
  LayerGrid(const std::vector<ObbCorners>& tiles, const Cells& cells) {
    boxes_.reserve(tiles.size());
    found_.resize(tiles.size());
    for (const auto& t : tiles) {
      boxes_.push_back(BoundsOf(t));
      if (IsDegenerate(t))
        everywhere_.push_back(static_cast<int>(boxes_.size()) - 1);
      else if (!Finite(boxes_.back()))
        scanAll_ = true;
    }
    if (scanAll_) return;
    std::vector<std::pair<std::int64_t, std::int64_t>> cellOf(boxes_.size());
    bool any = false;
    CellSpan all{};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
      if (IsEverywhere(static_cast<int>(i))) continue;
      const std::int64_t x = cells.X(boxes_[i].minX), y = cells.Y(boxes_[i].minY);
      cellOf[i] = {x, y};
      all = any ? CellSpan{std::min(all.x0, x), std::max(all.x1, x), std::min(all.y0, y), std::max(all.y1, y)}
                : CellSpan{x, x, y, y};
      any = true;
    }
    // A board is compact: its cells fit one flat table, tiles listed per cell in order.
    const double area =
        any ? (static_cast<double>(all.x1 - all.x0) + 1) * (static_cast<double>(all.y1 - all.y0) + 1) : 0;
    if (any && area <= 16.0 * static_cast<double>(boxes_.size()) + 64) {
      dense_ = true;
      all_ = all;
      const auto columns = static_cast<std::size_t>(all.y1 - all.y0 + 1);
      starts_.assign(static_cast<std::size_t>(area) + 1, 0);
      // Within a column the cells run downwards, as a sorted layer's tiles do: a query then
      // meets them mostly in their order.
      auto cellIndex = [&](std::size_t i) {
        return static_cast<std::size_t>(cellOf[i].first - all.x0) * columns +
               static_cast<std::size_t>(all.y1 - cellOf[i].second);
      };
      for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (!IsEverywhere(static_cast<int>(i))) ++starts_[cellIndex(i) + 1];
      for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
      items_.resize(starts_.back());
      std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
      for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (!IsEverywhere(static_cast<int>(i))) items_[filled[cellIndex(i)]++] = {boxes_[i], static_cast<int>(i)};
      return;
    }
    cells_.reserve(boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i)
      if (!IsEverywhere(static_cast<int>(i)))
        cells_[Key{cellOf[i].first, cellOf[i].second}].push_back(static_cast<int>(i));
  }

  // Indices of the tiles whose boxes meet the query's, and of those no box bounds, each
  // once, in no particular order.
  [[nodiscard]] std::span<const int> Candidates(const Query& q) {
    std::size_t n = 0;
    const int count = static_cast<int>(boxes_.size());
    if (q.everything) {  // leave such corners to the exact test
      for (int i = 0; i < count; ++i) found_[n++] = i;
      return {found_.data(), n};
    }
    const Box& query = q.box;
    const auto [x0, x1, y0, y1] = q.span;
    if (scanAll_ || q.cellsCovered > static_cast<double>(boxes_.size())) {
      for (int i = 0; i < count; ++i)
        if (Meet(query, boxes_[static_cast<std::size_t>(i)]) || IsEverywhere(i)) found_[n++] = i;
      return {found_.data(), n};
    }
    // Written always, kept when the boxes meet: no branch to mispredict per tile.
    const auto take = [&](const Box& b, int i) {
      found_[n] = i;
      n += static_cast<std::size_t>((query.minX <= b.maxX) & (b.minX <= query.maxX) & (query.minY <= b.maxY) &
                                    (b.minY <= query.maxY));
    };
    if (dense_) {
      // Cells beyond the table hold no tile; a column's cells lie in a row in the table.
      const auto columns = static_cast<std::size_t>(all_.y1 - all_.y0 + 1);
      const std::int64_t ya = std::max(y0, all_.y0), yb = std::min(y1, all_.y1);
      for (std::int64_t x = std::max(x0, all_.x0); x <= std::min(x1, all_.x1) && ya <= yb; ++x) {
        const std::size_t column = static_cast<std::size_t>(x - all_.x0) * columns;
        const std::uint32_t from = starts_[column + static_cast<std::size_t>(all_.y1 - yb)];
        const std::uint32_t to = starts_[column + static_cast<std::size_t>(all_.y1 - ya) + 1];
        for (std::uint32_t k = from; k < to; ++k) take(items_[k].box, items_[k].index);
      }
    }
    for (std::int64_t x = x0; !dense_ && x <= x1; ++x)
      for (std::int64_t y = y0; y <= y1; ++y) {
        auto it = cells_.find(Key{x, y});
        if (it == cells_.end()) continue;
        for (int i : it->second) take(boxes_[static_cast<std::size_t>(i)], i);
      }
    for (int i : everywhere_) found_[n++] = i;
    return {found_.data(), n};
  }

  [[nodiscard]] const Box& BoxOf(std::size_t tile) const { return boxes_[tile]; }

 private:
  [[nodiscard]] bool IsEverywhere(int i) const { return std::binary_search(everywhere_.begin(), everywhere_.end(), i); }
  // A cell is told by both its numbers: a key mixing them into one number would let two
  // cells of one query meet in one entry and hand its tiles out twice.
  struct Key {
    std::int64_t x, y;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return static_cast<std::size_t>((static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull) ^
                                      static_cast<std::uint64_t>(k.y));
    }
  };

  std::vector<Box> boxes_;
  bool scanAll_ = false;
  std::vector<int> everywhere_;  // degenerate tiles, ascending
  std::unordered_map<Key, std::vector<int>, KeyHash> cells_;
  // The flat table: cells x-major over `all_` (y downwards), tiles of cell c at
  // items_[starts_[c]..starts_[c+1]),
  // each with a copy of its box, so a query reads its cells' boxes in a row.
  struct Item {
    Box box;
    int index;
  };
  bool dense_ = false;
  CellSpan all_{};
  std::vector<std::uint32_t> starts_;
  std::vector<Item> items_;
  // The answer of the last query; each tile is taken at most once, so it never overflows.
  std::vector<int> found_;
};

// Number of the first tile of each layer, with the total appended: sizes 2, 3, 1 give 0, 2, 5, 6.
// The last entry sizes the result arrays and exists even without layers.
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
  const auto tiles = static_cast<std::size_t>(starts.back());
  std::vector<std::vector<int>> children(tiles);
  Coverage result;
  result.weight.assign(tiles, 0);
  for (std::size_t i = layers.size(); i-- > 1;)
    for (std::size_t j = i; j-- > 0;)
      for (std::size_t u = 0; u < layers[i].size(); ++u)
        for (std::size_t t = 0; t < layers[j].size(); ++t)
          if (ObbIntersects(layers[i][u], layers[j][t])) {
            const int upper = starts[i] + static_cast<int>(u);
            const int lower = starts[j] + static_cast<int>(t);
            children[static_cast<std::size_t>(upper)].push_back(lower);
            ++result.weight[static_cast<std::size_t>(lower)];
          }
  for (const auto& list : children) {
    result.children.insert(result.children.end(), list.begin(), list.end());
    result.first.push_back(static_cast<int>(result.children.size()));
  }
  return result;
}

Coverage CollectCoverageGrid(std::span<const std::vector<ObbCorners>> layers) {
  const auto starts = LayerStarts(layers);
  const auto tiles = static_cast<std::size_t>(starts.back());
  Coverage result;
  result.first.reserve(tiles + 1);
  // A tile on a board covers a few tiles of each lower layer: room for most boards at once.
  result.children.reserve(tiles * 8);
  result.weight.assign(tiles, 0);

  // One cell size for every layer, so a tile's query cells are worked out once.
  float extent = 1;
  for (const auto& layer : layers)
    for (const auto& tile : layer) {
      const Box b = BoundsOf(tile);
      if (Finite(b) && !IsDegenerate(tile)) extent = std::max({extent, b.maxX - b.minX, b.maxY - b.minY});
    }
  const Cells cells(extent);
  std::vector<LayerGrid> grids;
  grids.reserve(layers.size());
  for (const auto& layer : layers) grids.emplace_back(layer, cells);

  std::vector<std::vector<Tested>> tested(layers.size());
  for (std::size_t l = 0; l < layers.size(); ++l) {
    tested[l].reserve(layers[l].size());
    for (const auto& tile : layers[l]) tested[l].push_back(Prepare(tile));
  }

  // Tile by tile in their numbering, each tile's children appended whole; layer 0 covers none.
  if (!layers.empty()) result.first.resize(layers[0].size() + 1, 0);
  for (std::size_t i = 1; i < layers.size(); ++i)
    for (std::size_t u = 0; u < layers[i].size(); ++u) {
      const Query query = QueryOf(cells, grids[i].BoxOf(u), IsDegenerate(layers[i][u]));
      for (std::size_t j = i; j-- > 0;) {
        const std::size_t from = result.children.size();
        for (int t : grids[j].Candidates(query))
          if (Intersects(tested[i][u], tested[j][static_cast<std::size_t>(t)]))
            result.children.push_back(starts[j] + t);
        // Sorting the hits is cheaper than sorting the candidates.
        SortFew(std::span(result.children).subspan(from));
      }
      result.first.push_back(static_cast<int>(result.children.size()));
    }
  for (int lower : result.children) ++result.weight[static_cast<std::size_t>(lower)];
  return result;
}

}  // namespace Framework
