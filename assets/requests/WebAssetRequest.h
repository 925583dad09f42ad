#pragma once
// An asset fetched by URL: a texture, an audio clip, a text, or raw bytes.
#include <memory>

#include "assets/requests/AssetRequest.h"
#include "stage/net/WebRequest.h"

namespace hoard {

class WebAssetRequest final : public AssetRequest {
 public:
  void Load() override;
  bool Update() override;
  [[nodiscard]] float progress() const override;
  void Unload() override;

 private:
  std::unique_ptr<Stage::WebRequest> _www;
};

}  // namespace hoard
