#pragma once
// The update configuration "update.json" of the app's content version, fetched from the
// update server; absent until a fetch mapped onto the record.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/pattern/Singleton.h"
#include "update/config/UpdateConfig.h"

namespace Game::Config {

class UpdateConfigManager final : public Framework::Pattern::Singleton::Singleton<UpdateConfigManager> {
 public:
  static constexpr std::string_view CONFIG_URL = "update.json";
  static constexpr int TIME_OUT = 5;

  // Url = url + "update.json".
  static void Initialize(const std::string& url);
  // Fetches Url; true once an answer came (mapped or not), false when none came.
  static void LoadConfig(std::function<void(bool)> initCallback);

  [[nodiscard]] static std::optional<UpdateFileInfo> MainInfo();
  [[nodiscard]] static std::optional<UpdateFileInfo> CfgInfo();
  [[nodiscard]] static std::optional<UpdateFileInfo> ConfigInfo();
  [[nodiscard]] static bool CheckRes();

  [[nodiscard]] static const std::string& BaseUrl() { return Instance()._baseUrl; }
  [[nodiscard]] static const std::string& Url() { return Instance()._url; }
  [[nodiscard]] static const std::optional<UpdateConfig>& config() { return Instance()._updateConfig; }
  // Forgets the configuration read (a new run of the updater, tests).
  void Release() override { _updateConfig.reset(); }

 private:
  friend class Framework::Pattern::Singleton::Singleton<UpdateConfigManager>;
  UpdateConfigManager() = default;

  std::string _baseUrl;
  std::string _url;
  std::optional<UpdateConfig> _updateConfig;
};

}  // namespace Game::Config
