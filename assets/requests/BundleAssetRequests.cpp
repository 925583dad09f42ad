/*
 * Loads one asset out of a bundle: it first takes references on that bundle and its dependencies,
 * then asks the bundle for the object by file name. The synchronous request does all of this in
 * Load. The asynchronous one starts the bundles in Load and moves on through Update, waiting first
 * on CheckBundles and then on the asset operation. Both keep their bundle requests in bundle and
 * children until Unload gives the references back.
 */
#include "assets/requests/BundleAssetRequests.h"

#include "assets/requests/RequestSource.h"
#include "stage/assets/AssetSystem.h"
#include "stage/log/Log.h"

namespace hoard {

// Bundles fill the first 0.3 of the bar and the caller's own operation the other 0.7. A bundle at
// 1 with children at 0.5 and 0 sums to 1.5, so the result is 0.3 × 1.5 / 3 = 0.15.
float BundlesProgress(const BundleRequestPtr& bundle, const std::vector<BundleRequestPtr>& children) {
  if (!bundle) return 1;
  float sum = bundle->progress();
  for (const auto& child : children) sum += child->progress();
  return 0.3f * sum / static_cast<float>(children.size() + 1);
}

// Stops at the first request that is unfinished or failed, the main bundle before the children. A
// failed child behind an unfinished one is therefore reported only once the earlier one is done.
BundlesState CheckBundles(const BundleRequestPtr& bundle, const std::vector<BundleRequestPtr>& children,
                          std::string& error) {
  if (!bundle) {
    error = "bundle == null";
    return BundlesState::Failed;
  }
  if (!bundle->isDone()) return BundlesState::Waiting;
  if (bundle->hasError()) {
    error = bundle->error();
    return BundlesState::Failed;
  }
  for (const auto& child : children) {
    if (!child->isDone()) return BundlesState::Waiting;
    if (child->hasError()) {
      error = child->error();
      return BundlesState::Failed;
    }
  }
  return BundlesState::Ready;
}

// Waiting leaves the text empty as well, so an empty answer means no failure met so far, not that
// the bundles are ready.
std::string BundleAssetRequest::BundleError() const {
  std::string error;
  (void)CheckBundles(bundle, children, error);
  return error;
}

void BundleAssetRequest::Load() {
  if (RequestSource* source = RequestSource::Current()) {
    bundle = source->LoadBundle(contentBundleName);
    for (const auto& child : source->GetChildren(contentBundleName))
      if (auto request = source->LoadBundle(child)) children.push_back(request);
  }
  // A failed bundle finishes the request with the bundle's error, as the asynchronous form does.
  if (auto problem = BundleError(); !problem.empty()) {
    setError(problem);
  } else {
    std::string detail;
    asset = bundle->contentBundle()->LoadAsset(FileNamePart(url), assetType, detail);
    if (!asset) {
      Stage::Log::Error(detail);
      setError("asset == null");
    }
  }
  setLoadState(LoadState::Loaded);
}

// Dropping the pointers together with the references makes a second call harmless: nothing is left
// to release twice.
void BundleAssetRequest::ReleaseBundles() {
  if (bundle) bundle->Release();
  bundle.reset();
  for (auto& child : children) child->Release();
  children.clear();
}

void BundleAssetRequest::Unload() {
  ReleaseBundles();
  asset = nullptr;
  setLoadState(LoadState::Unload);
}

// Without a source the bundle stays null, which CheckBundles later reports as a failure. Children
// that yield no request are left out, so loops over the list may dereference every entry.
void LoadBundlesAsync(const std::string& bundleName, BundleRequestPtr& bundle,
                      std::vector<BundleRequestPtr>& children) {
  RequestSource* source = RequestSource::Current();
  if (!source) return;
  bundle = source->LoadBundleAsync(bundleName);
  for (const auto& child : source->GetChildren(bundleName))
    if (auto request = source->LoadBundleAsync(child)) children.push_back(request);
}

void BundleAssetAsyncRequest::Load() {
  LoadBundlesAsync(contentBundleName, bundle, children);
  StoreState(LoadState::Loading);
}

bool BundleAssetAsyncRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (loadState() == LoadState::Init) return true;
  if (!_request) {
    std::string problem;
    const BundlesState bundles = CheckBundles(bundle, children, problem);
    if (bundles == BundlesState::Waiting) return true;
    if (bundles == BundlesState::Failed) return FinishWithError(std::move(problem));
    _request = Stage::App::Current().Module<Stage::AssetSystem>().LoadAssetAsync(bundle->contentBundle(),
                                                                                 FileNamePart(url), assetType);
    // The new operation is first polled on the next Update.
    if (_request) return true;
    return FinishWithError("request == null");
  }
  if (!_request->isDone()) return true;
  asset = _request->asset();
  // The error must be set before the state, because becoming Loaded runs the completion handlers,
  // and they may ask for it.
  if (!asset) setError("asset == null");
  setLoadState(LoadState::Loaded);
  return false;
}

float BundleAssetAsyncRequest::progress() const {
  if (isDone()) return 1;
  if (loadState() == LoadState::Init) return 0;
  if (_request) return 0.3f + 0.7f * _request->progress();
  return BundlesProgress(bundle, children);
}

void BundleAssetAsyncRequest::Unload() {
  _request.reset();
  StoreState(LoadState::Unload);
  BundleAssetRequest::Unload();
}

// Finishes the bundles before the asset, since the asset can only be read from a loaded bundle,
// and ends in Loaded whether or not that worked.
void BundleAssetAsyncRequest::LoadImmediate() {
  if (bundle) bundle->LoadImmediate();
  for (const auto& child : children) child->LoadImmediate();
  if (bundle && bundle->isDone() && bundle->contentBundle()) {
    std::string detail;
    asset = bundle->contentBundle()->LoadAsset(FileNamePart(url), assetType, detail);
    if (!asset) setError("asset == null");
  } else {
    // A bundle that did not load leaves its error, never a silent success.
    auto problem = BundleError();
    setError(problem.empty() ? "bundle == null" : problem);
  }
  setLoadState(LoadState::Loaded);
}

}  // namespace hoard
