/*
 * Turns a template path into a fresh instance. Load numbers a task and records it, and the
 * completion handler makes the copy only while that record stands. UnLoad removes the record,
 * which is also how a load still running is cancelled.
 */
#include "objects/DefaultLoader.h"

#include <stdexcept>

#include "assets/service/Assets.h"
#include "stage/assets/AssetType.h"
#include "stage/core/Destroy.h"
#include "stage/log/Log.h"
#include "stage/scene/Template.h"

namespace Framework::ObjLoader {

std::uint64_t DefaultLoader::Load(const std::string& resPath, Loaded callBack) {
  const std::uint64_t task = _lastId++;
  _loadingDic[task] = true;
  auto request = hoard::Assets::LoadAsset(resPath, Stage::AssetType::Of<Stage::Template>());
  if (!request) {
    Stage::Log::Error("DefaultLoader: no request for " + resPath);
    return task;
  }
  request->AddCompleted([this, task, callBack = std::move(callBack)](hoard::AssetRequest& done) {
    // After UnLoad(0), the completion for task 0 ends here, so no instance appears that its
    // requester has already given up.
    if (!_loadingDic.contains(task)) return;
    const auto* original = dynamic_cast<const Stage::Template*>(done.asset.get());
    if (!original) return;
    Stage::SceneObject& obj = Stage::Instantiate(*original);
    if (callBack) callBack(obj);
  });
  return task;
}

std::uint64_t DefaultLoader::LoadAsync(const std::string&, Loaded) { throw std::logic_error("not implemented"); }

void DefaultLoader::UnLoad(std::uint64_t taskId, const std::string&, Stage::SceneObject* obj) {
  _loadingDic.erase(taskId);
  if (obj) Stage::Destroy(*obj);
}

}  // namespace Framework::ObjLoader
