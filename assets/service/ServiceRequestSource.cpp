/*
 * Passes the requests' questions and bundle loads on to the static functions of Assets, keeping no
 * state of its own but the app. Construction installs the object there and destruction installs
 * null in its place, so the app must outlive it.
 */
#include "assets/service/ServiceRequestSource.h"

#include "assets/service/Assets.h"
#include "stage/time/App.h"

namespace hoard {

ServiceRequestSource::ServiceRequestSource(Stage::App& app) : app_(app) { RequestSource::Install(app_, this); }

ServiceRequestSource::~ServiceRequestSource() { RequestSource::Install(app_, nullptr); }

bool ServiceRequestSource::development() const { return Assets::development(); }

const RequestSource::AssetLoader& ServiceRequestSource::assetLoader() const { return Assets::assetLoader(); }

BundleRequestPtr ServiceRequestSource::LoadBundle(const std::string& contentBundleName) {
  return Assets::LoadBundle(contentBundleName);
}

BundleRequestPtr ServiceRequestSource::LoadBundleAsync(const std::string& contentBundleName) {
  return Assets::LoadBundleAsync(contentBundleName);
}

std::vector<std::string> ServiceRequestSource::GetChildren(const std::string& bundleName) const {
  return Assets::GetChildren(bundleName);
}

}  // namespace hoard
