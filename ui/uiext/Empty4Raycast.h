#pragma once
// An invisible click area: a graphic that draws nothing but is hit by pointers.
#include "stage/ui/Graphic.h"

namespace Framework::UIExt {

class Empty4Raycast : public Stage::Graphic {
 public:
  static constexpr const char* kTypeName = "Empty4Raycast";
  static void Reflect(Stage::TypeBuilder<Empty4Raycast>& t) { t.Base<Stage::Graphic>(); }

  bool FillDrawItem(Stage::DrawItem& /*item*/) const override { return false; }
};

}  // namespace Framework::UIExt
