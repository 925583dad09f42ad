#pragma once
// A graphic that draws nothing but catches pointer events over its rectangle (invisible
// buttons, tap-anywhere areas).
#include "stage/ui/Graphic.h"

namespace Stage {

class RaycastArea : public Graphic {
 public:
  static constexpr const char* kTypeName = "RaycastArea";
  static void Reflect(TypeBuilder<RaycastArea>& t) { t.Base<Graphic>(); }

  bool FillDrawItem(DrawItem& /*item*/) const override { return false; }
};

}  // namespace Stage
