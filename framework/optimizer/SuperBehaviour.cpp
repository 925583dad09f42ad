/*
 * Fills each cached handle on first request and again whenever the handle tests false, then
 * returns the plain pointer.
 */
#include "framework/optimizer/SuperBehaviour.h"

namespace Framework::OptimizerExt {

Stage::Transform* SuperBehaviour::SelfTransform() {
  if (!_selfTransform) _selfTransform = Stage::Ref<Stage::Transform>(transform());
  return _selfTransform.get();
}

Stage::SceneObject* SuperBehaviour::SelfObj() {
  if (!_selfObj) _selfObj = Stage::Ref<Stage::SceneObject>(sceneObject());
  return _selfObj.get();
}

Stage::RectTransform* SuperBehaviour::SelfRect() {
  // The rect is reached through the scene object, not the component itself.
  if (!_selfRect) _selfRect = Stage::Ref<Stage::RectTransform>(sceneObject().rectTransform());
  return _selfRect.get();
}

}  // namespace Framework::OptimizerExt
