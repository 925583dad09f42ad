/*
 * Owns the scenes and queues loads and unloads until ApplyPending runs them in the order they were
 * asked for. A load builds its content first; when that succeeds, a Single load unloads the old
 * scenes, then the roots go into a new scene and sceneLoaded fires. Unload destroys the roots,
 * fires sceneUnloaded while the scene object still exists, and only then drops it from scenes_.
 * The keep-alive scene is held outside that list, so the name and path lookups and the loops that
 * unload scenes pass it by.
 */
#include "stage/core/SceneManager.h"

#include <algorithm>

#include "stage/core/Destroy.h"
#include "stage/core/LoopState.h"
#include "stage/core/SceneObject.h"

namespace Stage {

SceneManager::SceneManager() : keepAlive_(std::make_unique<Scene>(kKeepAliveSceneName)) {
  keepAlive_->SetLoaded(true);
  // activeScene() dereferences active_, so a scene has to exist from the start.
  Scene& first = CreateScene("Untitled");
  active_ = &first;
}

SceneManager::~SceneManager() { UnloadAll(); }

void SceneManager::SetActiveScene(Scene& scene) {
  if (&scene != keepAlive_.get()) active_ = &scene;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> all;
  for (const auto& s : scenes_)
    if (s->isLoaded()) all.push_back(s.get());
  if (keepAlive_) all.push_back(keepAlive_.get());
  return all;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::GetSceneByPath(std::string_view path) const {
  for (const auto& s : scenes_)
    if (s->path() == path) return s.get();
  return nullptr;
}

Scene& SceneManager::CreateScene(std::string name) {
  // The list holds pointers, so references to earlier scenes stay valid when it grows.
  scenes_.push_back(std::make_unique<Scene>(std::move(name)));
  Scene& scene = *scenes_.back();
  scene.SetLoaded(true);
  return scene;
}

void SceneManager::KeepAlive(SceneObject& object) {
  if (object.scene() == keepAlive_.get()) return;
  // Only a root moves; for a child, its root does (the whole tree survives).
  SceneObject* root = &object;
  while (root->parent()) root = root->parent();
  // A root without a scene is a detached tree: no list holds it, and Detach would throw.
  if (!root->scene()) return;
  auto self = root->Detach();
  root->AttachTo(nullptr, keepAlive_.get(), std::move(self), keepAlive_->roots_.size());
}

std::shared_ptr<SceneOperation> SceneManager::LoadScene(std::string name, std::string path, SceneSource source,
                                                        LoadSceneMode mode) {
  auto operation = std::make_shared<SceneOperation>();
  pending_.push_back({std::move(name), std::move(path), std::move(source), mode, nullptr, operation});
  return operation;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadScene(Scene& scene) {
  auto operation = std::make_shared<SceneOperation>();
  pending_.push_back({{}, {}, nullptr, LoadSceneMode::Additive, Ref<Scene>(scene), operation});
  return operation;
}

void SceneManager::ApplyPending() {
  while (!pending_.empty()) {
    Pending next = std::move(pending_.front());
    // Taken out before it is applied, because callbacks may queue more and move the elements of
    // pending_. Such late requests still run in this call.
    pending_.erase(pending_.begin());
    Apply(next);
  }
}

void SceneManager::Apply(Pending& p) {
  auto& op = *p.operation;
  // An entry without a source is an unload. If its scene has died meanwhile, the handle is empty
  // and the operation ends without an error.
  if (!p.source) {
    if (Scene* scene = p.unload.get(); scene && scene != keepAlive_.get()) {
      if (scenes_.size() > 1)
        Unload(*scene);
      else
        op.error = "the last loaded scene cannot be unloaded";
    }
    op.progress = 1;
    op.isDone = true;
    return;
  }
  // Runs before anything is unloaded, so a failed load leaves the present scenes as they are.
  SceneContent content = p.source();
  if (!content.error.empty()) {
    op.error = std::move(content.error);
    op.progress = 1;
    op.isDone = true;
    return;
  }
  if (p.mode == LoadSceneMode::Single) {
    // Handles, because Unload erases from scenes_ and its callbacks may unload other scenes of
    // this list.
    std::vector<Ref<Scene>> old;
    for (const auto& s : scenes_) old.emplace_back(s.get());
    for (auto& s : old)
      if (s) Unload(*s);
    if (LoopState* app = LoopState::TryCurrent()) app->time().sceneLoadTime = app->time().time;
  }
  scenes_.push_back(std::make_unique<Scene>(p.name, p.path));
  Scene& scene = *scenes_.back();
  for (auto& root : content.roots) scene.Add(std::move(root));
  // Single-mode unloads may have left active_ null; it is set before sceneLoaded handlers can ask
  // for it.
  if (p.mode == LoadSceneMode::Single || !active_) active_ = &scene;
  scene.SetLoaded(true);
  op.scene = Ref<Scene>(scene);
  op.progress = 1;
  op.isDone = true;
  sceneLoaded.Invoke(scene, p.mode);
}

// Last root first: each leaves the end of the list, so a scene of many roots goes in linear
// time (from the front, every root moved all the others up).
void SceneManager::DestroyRoots(Scene& scene) {
  std::vector<Ref<SceneObject>> roots;
  roots.reserve(scene.roots_.size());
  for (const auto& r : scene.roots_) roots.emplace_back(r.get());
  for (auto r = roots.rbegin(); r != roots.rend(); ++r)
    if (*r) Destroyer::Now(**r);
}

void SceneManager::Unload(Scene& scene) {
  DestroyRoots(scene);
  scene.SetLoaded(false);
  sceneUnloaded.Invoke(scene);
  // Searched after the handlers have run, since they may change scenes_ and make an earlier
  // iterator stale.
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  // Keeps the scene alive until the function ends, after active_ has been pointed elsewhere.
  auto owned = std::move(*it);
  scenes_.erase(it);
  if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void SceneManager::UnloadAll() {
  // Dropped requests are not marked done. The loop below calls Unload directly, so the rule that
  // keeps the last scene loaded does not hold here.
  pending_.clear();
  while (!scenes_.empty()) Unload(*scenes_.back());
  if (keepAlive_) DestroyRoots(*keepAlive_);
}

}  // namespace Stage
