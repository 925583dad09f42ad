#pragma once
// Insets one root rect by the screen adapter's safe-area offsets on its first frame.
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework::UI {

class CanvasAdapter : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "CanvasAdapter";
  static void Reflect(Stage::TypeBuilder<CanvasAdapter>& t);

  Stage::Ref<Stage::RectTransform> rootRect;

  // Bottom edge up by the bottom offset, top edge down by the top offset; nothing without a
  // screen adapter or a rect.
  void StandardFit();

  void Start() override { StandardFit(); }
};

}  // namespace Framework::UI
