#pragma once
// What a request asks of the service that hands it out: whether assets load straight from the
// folders (development) and the loader that does it, and the bundles an asset's bundle needs.
// The running app's service installs itself; requests made without one load nothing extra.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/requests/BundleRequests.h"
#include "stage/assets/AssetType.h"
#include "stage/object/Object.h"

namespace Stage {
class App;
}

namespace hoard {

class RequestSource {
 public:
  using AssetLoader = std::function<std::shared_ptr<Stage::Object>(const std::string& path, const Stage::AssetType&)>;

  [[nodiscard]] virtual bool development() const = 0;
  [[nodiscard]] virtual const AssetLoader& assetLoader() const = 0;
  virtual BundleRequestPtr LoadBundle(const std::string& contentBundleName) = 0;
  virtual BundleRequestPtr LoadBundleAsync(const std::string& contentBundleName) = 0;
  [[nodiscard]] virtual std::vector<std::string> GetChildren(const std::string& bundleName) const = 0;

  // The running app's source, none while it has no asset service.
  [[nodiscard]] static RequestSource* Current();
  // The service of the running app installs itself while it lives.
  static void Install(Stage::App& app, RequestSource* source);

 protected:
  ~RequestSource() = default;
};

}  // namespace hoard
