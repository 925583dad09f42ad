#pragma once
// The asset service as its requests see it, installed in the app while the service lives.
#include "assets/requests/RequestSource.h"

namespace Stage {
class App;
}

namespace hoard {

class ServiceRequestSource final : public RequestSource {
 public:
  explicit ServiceRequestSource(Stage::App& app);
  ~ServiceRequestSource();
  ServiceRequestSource(const ServiceRequestSource&) = delete;
  ServiceRequestSource& operator=(const ServiceRequestSource&) = delete;

  [[nodiscard]] bool development() const override;
  [[nodiscard]] const AssetLoader& assetLoader() const override;
  BundleRequestPtr LoadBundle(const std::string& contentBundleName) override;
  BundleRequestPtr LoadBundleAsync(const std::string& contentBundleName) override;
  [[nodiscard]] std::vector<std::string> GetChildren(const std::string& bundleName) const override;

 private:
  Stage::App& app_;
};

}  // namespace hoard
