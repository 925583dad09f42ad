#pragma once
// "update.json": the three content files of an app content version and whether its bundles
// are compared with the server manifest.
#include <optional>
#include <string_view>

#include "update/config/OptionalField.h"
#include "update/config/UpdateFileInfo.h"

namespace Game::Config {

struct UpdateConfig {
  static constexpr std::string_view NAME = "update";

  std::optional<UpdateFileInfo> mainInfo;    // the script archive "main"
  std::optional<UpdateFileInfo> cfgInfo;     // the data file "data/cfg"
  std::optional<UpdateFileInfo> configInfo;  // the local configuration "config"
  bool checkRes = false;

  static void Reflect(Stage::StructBuilder<UpdateConfig>& s) {
    s.Field("mainInfo", &UpdateConfig::mainInfo)
        .Field("cfgInfo", &UpdateConfig::cfgInfo)
        .Field("configInfo", &UpdateConfig::configInfo)
        .Field("checkRes", &UpdateConfig::checkRes);
  }
};

}  // namespace Game::Config
