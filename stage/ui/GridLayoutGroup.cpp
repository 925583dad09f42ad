/*
 * Places children in equal cells and reports the width and height such a grid asks for.
 * CalculateSizes turns the child count and the constraint into a number of columns or rows, and
 * that into a length. SetLayout counts again against the actual rectangle, then writes position
 * and size on both axes for each child. A flexible grid derives its rows from the width the
 * rectangle has at that moment, so the width must be settled before the height is asked for.
 */
#include "stage/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Stage {

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& t) {
  t.Base<LayoutGroup>()
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("startCorner", &GridLayoutGroup::startCorner)
      .Field("startAxis", &GridLayoutGroup::startAxis)
      .Field("constraint", &GridLayoutGroup::constraint)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {

// Rounds up, so a partly filled line counts as a whole one: 7 children in 3 columns need (7 + 2) /
// 3 = 3 rows.
int CeilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

// How many cells of `cell` with `gap` between them fit in `room`; at least 1.
int CellsIn(float room, float cell, float gap) {
  if (cell + gap <= 0) return std::numeric_limits<int>::max();
  // The last cell has no gap after it, so one gap is added to the room: 320 with cells of 100 and
  // gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from losing a cell that fits
  // exactly.
  return std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))));
}

}  // namespace

LayoutSizes GridLayoutGroup::CalculateSizes(int axis) const {
  const int n = static_cast<int>(RectChildren().size());
  int minCells = 0, preferredCells = 0;
  if (axis == 0) {
    switch (constraint) {
      case Constraint::FixedColumnCount: minCells = preferredCells = count(); break;
      case Constraint::FixedRowCount: minCells = preferredCells = CeilDiv(n, count()); break;
      case Constraint::Flexible:
        minCells = 1;
        // Prefers a roughly square grid: 10 children have a root of about 3.16 and ask for 4
        // columns.
        preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        break;
    }
  } else {
    switch (constraint) {
      case Constraint::FixedColumnCount: minCells = CeilDiv(n, count()); break;
      case Constraint::FixedRowCount: minCells = count(); break;
      case Constraint::Flexible:
        minCells =
            CeilDiv(n, CellsIn(rect().rect().width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x));
        break;
    }
    // Height has no slack between min and preferred, because the number of rows is already fixed
    // by the columns.
    preferredCells = minCells;
  }
  const float cell = axis == 0 ? cellSize.x : cellSize.y;
  const float gap = axis == 0 ? spacing.x : spacing.y;
  const float pad = static_cast<float>(Padding(axis));
  // There is one gap fewer than cells: 3 cells of 100, gaps of 10 and padding of 20 give 20 + 330
  // - 10 = 340. No cells leave just the padding.
  auto length = [&](int cells) { return cells > 0 ? pad + (cell + gap) * static_cast<float>(cells) - gap : pad; };
  LayoutSizes sizes{length(minCells), length(preferredCells), 0};
  sizes.preferred = std::max(sizes.min, sizes.preferred);
  return sizes;
}

// Both axes are placed in the height pass, once the width is known.
void GridLayoutGroup::SetLayout(int axis) {
  if (axis == 0) return;
  const std::vector<RectTransform*> children = RectChildren();
  const int n = static_cast<int>(children.size());
  // The clamps below have 1 as their lower bound and need at least one child for a valid upper
  // bound.
  if (n == 0) return;
  const Vector2 size = rect().rect().size();
  int cellsX = 1, cellsY = 1;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      cellsX = count();
      cellsY = CeilDiv(n, cellsX);
      break;
    case Constraint::FixedRowCount:
      cellsY = count();
      cellsX = CeilDiv(n, cellsY);
      break;
    case Constraint::Flexible:
      cellsX = CellsIn(size.x - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
      cellsY = CellsIn(size.y - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
      break;
  }
  // The remainder picks the right side and the quotient the lower one: UpperRight is 1, giving 1
  // and 0, and LowerRight is 3, giving 1 and 1.
  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perLine = 0, usedX = 0, usedY = 0;
  if (startAxis == Axis::Horizontal) {
    perLine = cellsX;
    // Alignment goes by the cells in use, not by those that would fit: 3 children in a row with
    // room for 5 make a block 3 wide.
    usedX = std::clamp(cellsX, 1, n);
    usedY = std::clamp(cellsY, 1, CeilDiv(n, perLine));
  } else {
    perLine = cellsY;
    usedY = std::clamp(cellsY, 1, n);
    usedX = std::clamp(cellsX, 1, CeilDiv(n, perLine));
  }
  const Vector2 required{static_cast<float>(usedX) * cellSize.x + static_cast<float>(usedX - 1) * spacing.x,
                         static_cast<float>(usedY) * cellSize.y + static_cast<float>(usedY - 1) * spacing.y};
  const Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
  for (int i = 0; i < n; ++i) {
    int x = 0, y = 0;
    if (startAxis == Axis::Horizontal) {
      // With 3 per line, child 4 lands in column 1 of row 1; the vertical axis swaps the two
      // roles.
      x = i % perLine;
      y = i / perLine;
    } else {
      x = i / perLine;
      y = i % perLine;
    }
    // Mirrors the index within the used block, so in a block 3 wide column 0 becomes column 2.
    if (cornerX == 1) x = usedX - 1 - x;
    if (cornerY == 1) y = usedY - 1 - y;
    SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 0,
                      start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
    SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 1,
                      start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
  }
}

}  // namespace Stage
