#pragma once
// Asset paths from asset names: each kind appends its file suffix to the name unchanged (no
// folder added, no case changed). The content builder names its files with the same suffixes.
#include <string>
#include <string_view>

#include "stage/assets/AssetKinds.h"

namespace hoard {

class R {
 public:
  // The engine's own suffixes, so names and loads agree.
  static constexpr std::string_view SCENE_SUFFIX = Stage::AssetSuffix::kScene;
  static constexpr std::string_view TEMPLATE_SUFFIX = Stage::AssetSuffix::kTemplate;
  static constexpr std::string_view ATLAS_SUFFIX = Stage::AssetSuffix::kAtlas;
  static constexpr std::string_view DATA_ASSET_SUFFIX = Stage::AssetSuffix::kData;
  static constexpr std::string_view PNG_SUFFIX = Stage::AssetSuffix::kPng;
  static constexpr std::string_view SOUND_SUFFIX = Stage::AssetSuffix::kWav;
  static constexpr std::string_view LEVEL_CONFIG_SUFFIX = ".txt";

  [[nodiscard]] static std::string GetScene(std::string_view name) { return Join(name, SCENE_SUFFIX); }
  [[nodiscard]] static std::string GetTemplate(std::string_view name) { return Join(name, TEMPLATE_SUFFIX); }
  [[nodiscard]] static std::string GetAtlas(std::string_view name) { return Join(name, ATLAS_SUFFIX); }
  [[nodiscard]] static std::string GetAsset(std::string_view name) { return Join(name, DATA_ASSET_SUFFIX); }
  [[nodiscard]] static std::string GetPng(std::string_view name) { return Join(name, PNG_SUFFIX); }
  [[nodiscard]] static std::string GetSound(std::string_view path) { return Join(path, SOUND_SUFFIX); }
  [[nodiscard]] static std::string GetLevelConfig(std::string_view name) { return Join(name, LEVEL_CONFIG_SUFFIX); }
  // Tile atlas data is a data asset.
  [[nodiscard]] static std::string GetBlock(std::string_view name) { return Join(name, DATA_ASSET_SUFFIX); }

 private:
  static std::string Join(std::string_view name, std::string_view suffix) {
    std::string path;
    path.reserve(name.size() + suffix.size());
    path.append(name).append(suffix);
    return path;
  }
};

}  // namespace hoard
