#pragma once
// Sets the canvas scaler on its own object to match the width or the height of its reference
// resolution, for a canvas the screen adapter does not reach.
#include "stage/core/Behaviour.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/CanvasScaler.h"

namespace Framework::UI {

class CanvasScalerAdapter : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "CanvasScalerAdapter";
  static void Reflect(Stage::TypeBuilder<CanvasScalerAdapter>& t);

  Stage::Ref<Stage::CanvasScaler> _scaler;
  Stage::Vector2 _referenceResolution{};  // read from the scaler
  float _referenceScale = 0;              // its aspect
  float _curScale = 0;                    // the screen's

  // Both aspects again, from the stored reference resolution and the current screen.
  void InitScale();
  // Match height (1) when the screen is wider than the reference, else width (0).
  void SetScale();
  [[nodiscard]] bool IsLongScreen() const { return _referenceScale < _curScale; }

  void Awake() override;
  void Start() override { SetScale(); }
};

}  // namespace Framework::UI
