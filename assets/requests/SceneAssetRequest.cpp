/*
 * Loads a scene, first waiting for its bundle and dependencies when it has any, and gives those
 * references back on Unload. Load either starts the bundles or the scene itself; Update starts the
 * scene once the bundles are ready and then polls it to the end.
 */
#include "assets/requests/SceneAssetRequest.h"

#include "assets/requests/BundleAssetRequests.h"
#include "stage/assets/AssetSystem.h"
#include "stage/time/App.h"

namespace hoard {
namespace {
Stage::AssetSystem& SceneAssetSystem() { return Stage::App::Current().Module<Stage::AssetSystem>(); }
}  // namespace

std::string SceneNameOf(std::string_view path) {
  std::string file = FileNamePart(path);
  // Scene files carry a two-part suffix (".scene.json"); the name is what comes before it.
  const auto dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

// The scene name is taken from path in the initialiser list, before the body moves path into url;
// reversing that would read an emptied string.
SceneAssetRequest::SceneAssetRequest(std::string path, bool additive, std::string bundleName)
    : loadSceneMode(additive ? Stage::LoadSceneMode::Additive : Stage::LoadSceneMode::Single),
      sceneName(SceneNameOf(path)),
      contentBundleName_(std::move(bundleName)) {
  url = std::move(path);
}

void SceneAssetRequest::Unload() {
  if (bundle) bundle->Release();
  for (auto& child : children) child->Release();
  children.clear();
  // An additive scene may already have been released by its own holder; the test keeps its count
  // from going below zero.
  for (auto& additive : additives)
    if (additive->refCount > 0) additive->Release();
  additives.clear();
  // Only additive scenes are unloaded by name here. A single-mode request just gives up its
  // references.
  if (loadSceneMode == Stage::LoadSceneMode::Additive) {
    if (Stage::Scene* scene = Stage::Scenes().GetSceneByName(sceneName))
      (void)SceneAssetSystem().UnloadSceneAsync(*scene);
  }
  bundle.reset();
  _request.reset();
  setLoadState(LoadState::Unload);
}

void SceneAssetAsyncRequest::StartScene() { _request = SceneAssetSystem().LoadSceneAsync(sceneName, loadSceneMode); }

void SceneAssetAsyncRequest::Load() {
  if (!contentBundleName().empty())
    LoadBundlesAsync(contentBundleName(), bundle, children);
  else
    StartScene();
  StoreState(LoadState::Loading);
}

bool SceneAssetAsyncRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (loadState() == LoadState::Init) return true;
  // No operation yet means the scene still waits for its bundles; a scene outside any bundle got
  // its operation in Load.
  if (!_request) {
    std::string problem;
    const BundlesState bundles = CheckBundles(bundle, children, problem);
    if (bundles == BundlesState::Waiting) return true;
    if (bundles == BundlesState::Failed) return FinishWithError(std::move(problem));
    StartScene();
    StoreState(LoadState::Loading);
    return true;
  }
  if (!_request->isDone()) return true;
  // A scene that did not load reports why rather than finishing as if it had.
  if (!_request->error().empty()) setError(_request->error());
  setLoadState(LoadState::Loaded);
  return false;
}

float SceneAssetAsyncRequest::progress() const {
  if (isDone()) return 1;
  if (loadState() == LoadState::Init) return 0;
  // A scene without a bundle has its operation from Load on, so its progress starts at 0.3 rather
  // than 0. An operation at 0.5 gives 0.3 + 0.35 = 0.65.
  if (_request) return 0.3f + 0.7f * _request->progress();
  return BundlesProgress(bundle, children);
}

}  // namespace hoard
