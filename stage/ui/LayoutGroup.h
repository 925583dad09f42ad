#pragma once
// Places the active children of its rectangle. Children are hung from the rectangle's
// top-left corner (their anchors set there) and given positions, and sizes where the group
// controls them. Positions and sizes are not rounded to whole units.
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/LayoutUtility.h"
#include "stage/ui/Text.h"

namespace Stage {

// Space kept free inside a rectangle's edges.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  [[nodiscard]] int horizontal() const { return left + right; }
  [[nodiscard]] int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
  static void Reflect(StructBuilder<RectOffset>& t) {
    t.Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
  }
};

class LayoutGroup : public Behaviour {
 public:
  static constexpr const char* kTypeName = "LayoutGroup";
  static void Reflect(TypeBuilder<LayoutGroup>& t);

  RectOffset padding;
  // Where children that leave room sit: horizontally left / centre / right, vertically
  // upper / middle / lower.
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Rebuilt at the next layout point of the frame (see LayoutRebuilder).
  void MarkForRebuild();
  // Rebuilt now, with every layout above and below it.
  void Rebuild();

  // Its own sizes, from its children.
  [[nodiscard]] virtual LayoutSizes CalculateSizes(int axis) const = 0;
  // Places the children along one axis; widths are placed before heights.
  virtual void SetLayout(int axis) = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  [[nodiscard]] RectTransform& rect() const { return *sceneObject().rectTransform(); }
  // The children it places, in sibling order.
  [[nodiscard]] std::vector<RectTransform*> RectChildren() const;
  [[nodiscard]] int Padding(int axis) const { return axis == 0 ? padding.horizontal() : padding.vertical(); }
  // 0, 0.5 or 1: left / centre / right, or upper / middle / lower.
  [[nodiscard]] float AlignmentOnAxis(int axis) const;
  // Where content `requiredSpace` long starts inside the padding, by the child alignment.
  [[nodiscard]] float StartOffset(int axis, float requiredSpace) const;
  // Hangs the child from the top-left corner at `pos` from it along `axis`, `size` long
  // (negative: its size is kept).
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size = -1);
};

}  // namespace Stage
