/*
 * Takes ownership of root objects and, when the loaded state changes, has each surviving root
 * refresh its active state.
 */
#include "stage/core/Scene.h"

#include "stage/core/SceneObject.h"

namespace Stage {

Scene::Scene(std::string name, std::string path) : Object(std::move(name)), path_(std::move(path)) {}

Scene::~Scene() = default;

SceneObject& Scene::Add(std::unique_ptr<SceneObject> root) {
  SceneObject& ref = *root;
  ref.AttachTo(nullptr, this, std::move(root), roots_.size());
  return ref;
}

void Scene::SetLoaded(bool loaded) {
  if (loaded_ == loaded) return;
  loaded_ = loaded;
  // Refreshing can run callbacks that add or destroy roots, so the loop walks a snapshot of
  // handles.
  std::vector<Ref<SceneObject>> roots;
  for (const auto& r : roots_) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (r) r->RefreshActive();
}

}  // namespace Stage
