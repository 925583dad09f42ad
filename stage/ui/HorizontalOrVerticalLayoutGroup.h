#pragma once
// Children in a row or a column, `spacing` apart.
//
// Along the row (column) a controlled child gets its min size plus a share of the room up to
// its preferred size (the same share for every child), and room beyond every preferred size
// goes to flexible children by their flexible sizes; forced expansion makes every child at
// least 1 flexible. Without flexible children the row is placed by the child alignment.
// Across it a controlled child fills the room (between its min and, unless flexible, its
// preferred size). A child whose size is not controlled keeps it and sits in its slot by the
// child alignment.
#include "stage/ui/LayoutGroup.h"

namespace Stage {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  static constexpr const char* kTypeName = "HorizontalOrVerticalLayoutGroup";
  static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;

  [[nodiscard]] LayoutSizes CalculateSizes(int axis) const override;
  void SetLayout(int axis) override;

 protected:
  [[nodiscard]] virtual bool isVertical() const = 0;

 private:
  [[nodiscard]] LayoutSizes ChildSizes(const RectTransform& child, int axis) const;
  [[nodiscard]] bool Controls(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }
  [[nodiscard]] bool Expands(int axis) const { return axis == 0 ? childForceExpandWidth : childForceExpandHeight; }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static constexpr const char* kTypeName = "HorizontalLayoutGroup";
  static void Reflect(TypeBuilder<HorizontalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); }

 protected:
  [[nodiscard]] bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  static constexpr const char* kTypeName = "VerticalLayoutGroup";
  static void Reflect(TypeBuilder<VerticalLayoutGroup>& t) { t.Base<HorizontalOrVerticalLayoutGroup>(); }

 protected:
  [[nodiscard]] bool isVertical() const override { return true; }
};

}  // namespace Stage
