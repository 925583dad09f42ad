#pragma once
// The remote configuration "remote.json" with the scripts' feature switches; absent until a
// fetch mapped onto the record.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/pattern/Singleton.h"
#include "update/config/RemoteConfig.h"

namespace Game::Config {

class RemoteConfigManager final : public Framework::Pattern::Singleton::Singleton<RemoteConfigManager> {
 public:
  static constexpr std::string_view REMOTE_CONFIG = "remote.json";
  static constexpr int TIME_OUT = 6;

  // RemoteUrl = url + "remote.json".
  static void Initialize(const std::string& url);
  // Fetches RemoteUrl; true once an answer came (mapped or not), false when none came.
  static void LoadRemoteConfig(std::function<void(bool)> initCallback);

  // False unless a configuration was read and says so.
  [[nodiscard]] static bool IsGuidanceScoreOpen();
  // True unless a configuration was read and says otherwise.
  [[nodiscard]] static bool InReview();

  [[nodiscard]] static const std::string& BaseUrl() { return Instance()._baseUrl; }
  [[nodiscard]] static const std::string& RemoteUrl() { return Instance()._remoteUrl; }
  [[nodiscard]] static const std::optional<RemoteConfig>& config() { return Instance()._remoteConfig; }
  void Release() override { _remoteConfig.reset(); }

 private:
  friend class Framework::Pattern::Singleton::Singleton<RemoteConfigManager>;
  RemoteConfigManager() = default;

  std::string _baseUrl;
  std::string _remoteUrl;
  std::optional<RemoteConfig> _remoteConfig;
};

}  // namespace Game::Config
