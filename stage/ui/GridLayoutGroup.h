#pragma once
// Children in cells of one size, filled row by row (or column by column) from a start corner.
// A flexible grid fits as many cells across as the width holds; a fixed column (row) count
// sets it. The block of used cells sits inside the padding by the child alignment.
#include "stage/math/Vector.h"
#include "stage/ui/LayoutGroup.h"

namespace Stage {

class GridLayoutGroup : public LayoutGroup {
 public:
  static constexpr const char* kTypeName = "GridLayoutGroup";
  static void Reflect(TypeBuilder<GridLayoutGroup>& t);

  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  [[nodiscard]] LayoutSizes CalculateSizes(int axis) const override;
  void SetLayout(int axis) override;

 private:
  [[nodiscard]] int count() const { return constraintCount < 1 ? 1 : constraintCount; }
};

template <>
struct EnumNames<GridLayoutGroup::Corner> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}};
  }
};
template <>
struct EnumNames<GridLayoutGroup::Axis> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Horizontal", 0}, {"Vertical", 1}}; }
};
template <>
struct EnumNames<GridLayoutGroup::Constraint> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}};
  }
};

}  // namespace Stage
