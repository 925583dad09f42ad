/*
 * Loads one asset in a single call and tells the completion handlers. A load that finds nothing
 * also ends in Loaded, after setError, so handlers run either way. Unload drops the asset and sets
 * the state to Unload.
 */
#include "assets/requests/AssetRequest.h"

#include <filesystem>

#include "assets/requests/RequestSource.h"
#include "stage/core/Destroy.h"
#include "stage/scene/Template.h"

namespace hoard {

void AssetRequest::TellCompleted() {
  // Moved out first, so a handler that adds another does not disturb this loop.
  auto handlers = std::move(completed_);
  completed_.clear();
  for (auto& handler : handlers) handler(*this);
}

void AssetRequest::setLoadState(LoadState state) {
  loadState_ = state;
  if (state == LoadState::Loaded) TellCompleted();
}

void AssetRequest::Load() {
  std::error_code ignored;
  const RequestSource* source = RequestSource::Current();
  if (source && std::filesystem::exists(url, ignored) && source->development() && source->assetLoader())
    asset = source->assetLoader()(url, assetType);
  if (!asset) setError("error! file not exist:" + url);
  setLoadState(LoadState::Loaded);
}

void AssetRequest::Unload() {
  if (!asset) return;
  // Templates stay: instances made from them may still be around.
  const RequestSource* source = RequestSource::Current();
  // In development the asset is only let go, not destroyed.
  if (!(source && source->development()) && !dynamic_cast<const Stage::Template*>(asset.get()))
    Stage::DestroyImmediate(*asset);
  asset = nullptr;
  setLoadState(LoadState::Unload);
}

bool AssetRequest::Update() {
  if (!isDone()) return true;
  // Reaches handlers added after Loaded was set.
  if (hasCompleted()) TellCompleted();
  return false;
}

}  // namespace hoard
