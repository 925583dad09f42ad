#pragma once
// Scales an element up by how far the screen's aspect is from a reference aspect, either way.
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework {

class ScaleAdapter : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "ScaleAdapter";
  static void Reflect(Stage::TypeBuilder<ScaleAdapter>& t);

  Stage::Ref<Stage::RectTransform> trans;
  Stage::Vector2 scale{1, 1};  // the base scale
  Stage::Vector2 referenceResolution{1080, 1920};
  float _curScale = 0;
  float _refScale = 0;

  // The factor, never below 1, and the element's new scale from it.
  [[nodiscard]] float Factor() const;
  void CalculateScale();

  void Awake() override { CalculateScale(); }
};

}  // namespace Framework
