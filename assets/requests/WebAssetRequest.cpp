/*
 * Fetches a URL into memory and turns the body into what assetType asks for. Load sends the
 * request, Update waits for it and fills one of asset, text or bytes, and Unload destroys or
 * clears all three. A failed transfer or decode still ends as Loaded, with the error set.
 */
#include "assets/requests/WebAssetRequest.h"

#include "assets/requests/BundleRequests.h"
#include "stage/assets/AudioClip.h"
#include "stage/assets/TextAsset.h"
#include "stage/assets/Texture2D.h"
#include "stage/core/Destroy.h"
#include "stage/net/DownloadHandlerBuffer.h"

namespace hoard {
namespace {
template <class T>
bool Wants(const Stage::AssetType& type) {
  // Types are compared by name; one that matches none of the three tested in Update is delivered
  // as raw bytes.
  return type.name() == T::kTypeName;
}
}  // namespace

void WebAssetRequest::Load() {
  _www = std::make_unique<Stage::WebRequest>(url, "GET", std::make_unique<Stage::DownloadHandlerBuffer>());
  _www->Send();
  StoreState(LoadState::Loading);
}

bool WebAssetRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (loadState() != LoadState::Loading) return true;
  if (!_www) {
    setError("www == null");
    return false;
  }
  if (!_www->isDone()) return true;
  if (!_www->error().empty()) {
    setError(_www->error());
  } else {
    const auto body = _www->data();
    std::vector<std::uint8_t> data(body.begin(), body.end());
    std::string problem;
    if (Wants<Stage::Texture2D>(assetType)) {
      asset = Stage::Texture2D::FromPng(data, FileNamePart(url), problem);
      if (!asset) setError(problem);
    } else if (Wants<Stage::AudioClip>(assetType)) {
      // Only one branch runs, so it may move the buffer out and spare a second copy of the body.
      asset = Stage::AudioClip::FromBytes(std::move(data), Stage::AudioFormat::Wav, FileNamePart(url), problem);
      if (!asset) setError(problem);
    } else if (Wants<Stage::TextAsset>(assetType)) {
      text = std::string(_www->text());
    } else {
      bytes = std::move(data);
    }
  }
  setLoadState(LoadState::Loaded);
  return false;
}

float WebAssetRequest::progress() const {
  if (isDone()) return 1;
  if (loadState() == LoadState::Init) return 0;
  return _www ? _www->downloadProgress() : 1;
}

void WebAssetRequest::Unload() {
  // Texts and raw bytes leave asset null, so there may be nothing to destroy.
  if (asset) Stage::DestroyImmediate(*asset);
  asset = nullptr;
  if (_www) _www->Dispose();
  _www.reset();
  bytes.clear();
  text.clear();
  setLoadState(LoadState::Unload);
}

}  // namespace hoard
