#pragma once
// Instantiation: a deep copy of an object tree. Reflected fields are copied; references
// that point inside the original point at the matching objects of the copy.
#include <memory>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"

namespace Stage {

// A copy outside every scene; no lifecycle call runs until it is put into one.
[[nodiscard]] std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original);

// A copy at the root of the active scene, keeping the original's local values.
SceneObject& Instantiate(const SceneObject& original);
// A copy under `parent`; with `worldPositionStays` it keeps the original's world pose.
SceneObject& Instantiate(const SceneObject& original, Transform& parent, bool worldPositionStays = false);

// The copy's counterpart of a component (its object is copied whole).
template <class T>
requires std::derived_from<T, Component> T& Instantiate(const T& original) {
  const SceneObject& source = original.sceneObject();
  std::vector<T*> before;
  source.GetComponents(before);
  const auto index = static_cast<std::size_t>(std::find(before.begin(), before.end(), &original) - before.begin());
  SceneObject& copy = Instantiate(source);
  std::vector<T*> after;
  copy.GetComponents(after);
  return *after.at(index);
}

}  // namespace Stage
