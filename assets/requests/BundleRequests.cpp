/*
 * Turns a bundle file or URL into a loaded bundle, kept in the request's asset and read back
 * through contentBundle. The plain request does its work inside Load; the other two start an
 * operation there, and Update polls it until it can end in Loaded, with an error text when no
 * bundle came out. Their Unload drops the operation first and then runs the base unload.
 */
#include "assets/requests/BundleRequests.h"

#include "stage/assets/AssetSystem.h"
#include "stage/log/Log.h"
#include "stage/net/DownloadHandlerBuffer.h"
#include "util/format/Format.h"

namespace hoard {
namespace {
Stage::AssetSystem& BundleAssetSystem() { return Stage::App::Current().Module<Stage::AssetSystem>(); }
}  // namespace

// Cuts at the last slash of either kind: "ui/main.png" gives "main.png", a path without a slash
// comes back whole, and one ending in a slash gives an empty name.
std::string FileNamePart(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void BundleRequest::Load() {
  std::string problem;
  asset = BundleAssetSystem().LoadBundle(url, problem);
  if (!asset) setError(url + " LoadFromFile failed.");
  setLoadState(LoadState::Loaded);
}

// With no bundle held this returns before touching the state; the derived requests store Unload
// themselves before they call it.
void BundleRequest::Unload() {
  auto bundle = contentBundle();
  if (!bundle) return;
  bundle->Unload(true);
  asset = nullptr;
  setLoadState(LoadState::Unload);
}

void BundleAsyncRequest::Load() {
  // Keeps a running operation, so LoadImmediate can call Load whether or not the request was
  // started before.
  if (_request) return;
  _request = BundleAssetSystem().LoadBundleAsync(url);
  if (_request)
    StoreState(LoadState::Loading);
  else
    setError(url + " LoadFromFile failed.");
}

bool BundleAsyncRequest::Update() {
  if (!AssetRequest::Update()) return false;
  // The state is tested first because Load stores Loading only with an operation in hand, which
  // makes the dereference valid.
  if (loadState() != LoadState::Loading || !_request->isDone()) return true;
  asset = _request->bundle();
  if (!asset) setError(Framework::Utility::Format("unable to load contentBundle:{0}", url));
  setLoadState(LoadState::Loaded);
  return false;
}

float BundleAsyncRequest::progress() const {
  if (isDone()) return 1;
  if (loadState() == LoadState::Init) return 0;
  return _request ? _request->progress() : 1;
}

// Starts the operation if it is still queued, then blocks until it ends, so the bundle can be used
// on return.
void BundleAsyncRequest::LoadImmediate() {
  Load();
  if (_request) {
    _request->WaitForCompletion();
    asset = _request->bundle();
  }
  if (asset)
    Stage::Log::Warning("LoadImmediate:" + name);
  else
    // Finishing without a bundle and without an error would read as a success.
    setError(Framework::Utility::Format("unable to load contentBundle:{0}", url));
  setLoadState(LoadState::Loaded);
}

void BundleAsyncRequest::Unload() {
  _request.reset();
  StoreState(LoadState::Unload);
  BundleRequest::Unload();
}

void WebBundleRequest::Load() {
  _request = std::make_unique<Stage::WebRequest>(url, "GET", std::make_unique<Stage::DownloadHandlerBuffer>());
  _request->Send();
  StoreState(LoadState::Loading);
}

bool WebBundleRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (loadState() != LoadState::Loading) return true;
  if (!_request) {
    setError("request = null");
  } else if (!_request->isDone()) {
    return true;
  } else {
    std::string problem;
    // A failed transfer skips the parsing and leaves asset null, so it ends with the same error
    // text as a body that is no bundle.
    if (_request->error().empty()) {
      const auto body = _request->data();
      asset = BundleAssetSystem().LoadBundleFromMemory({body.begin(), body.end()}, name, problem);
    }
    if (!asset) setError("contentBundle = null");
  }
  setLoadState(LoadState::Loaded);
  return false;
}

float WebBundleRequest::progress() const {
  if (isDone()) return 1;
  if (loadState() == LoadState::Init) return 0;
  return _request ? _request->downloadProgress() : 1;
}

void WebBundleRequest::Unload() {
  if (_request) _request->Dispose();
  _request.reset();
  StoreState(LoadState::Unload);
  // Left loaded, every later stream of the same bundle would add a copy.
  BundleRequest::Unload();
}

}  // namespace hoard
