#pragma once
// Component base of the tile-game components: caches its own object, transform and rect.
#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"

namespace Framework::OptimizerExt {

class SuperBehaviour : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "SuperBehaviour";
  static void Reflect(Stage::TypeBuilder<SuperBehaviour>& t) { t.Base<Stage::Behaviour>(); }

  // Each is looked up again when the cached one is missing or destroyed.
  [[nodiscard]] Stage::Transform* SelfTransform();
  [[nodiscard]] Stage::SceneObject* SelfObj();
  [[nodiscard]] Stage::RectTransform* SelfRect();

 private:
  Stage::Ref<Stage::Transform> _selfTransform;
  Stage::Ref<Stage::SceneObject> _selfObj;
  Stage::Ref<Stage::RectTransform> _selfRect;
};

}  // namespace Framework::OptimizerExt
