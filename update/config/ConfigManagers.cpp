/*
 * Implements two singleton managers that each fetch one server file and answer questions from it.
 * Initialize builds the address and has to run before the load, which hands the parsed record to
 * the singleton through FetchServerConfig. Until a record is stored, the getters answer with fixed
 * defaults, so callers need not check for one first.
 */
#include "framework/logging/Debugger.h"
#include "update/config/RemoteConfigManager.h"
#include "update/config/ServerConfig.h"
#include "update/config/UpdateConfigManager.h"

namespace Game::Config {
using Framework::Debugger::Debugger;

void UpdateConfigManager::Initialize(const std::string& url) {
  auto& self = Instance();
  self._baseUrl = url;
  // Joined without a separator, so the base address must bring its own closing slash.
  self._url = url + std::string(CONFIG_URL);
  Debugger::Log("配置Url:" + self._url);
}

void UpdateConfigManager::LoadConfig(std::function<void(bool)> initCallback) {
  // The callback's true means that an answer came, not that it could be used; after a malformed
  // one the getters still answer from the previous record.
  FetchServerConfig<UpdateConfig>(
      Instance()._url, TIME_OUT, [](UpdateConfig c) { Instance()._updateConfig = std::move(c); },
      std::move(initCallback));
}

std::optional<UpdateFileInfo> UpdateConfigManager::MainInfo() {
  // Empty both before a record is stored and when the record lacks this entry; callers cannot tell
  // the two apart.
  const auto& c = Instance()._updateConfig;
  return c ? c->mainInfo : std::nullopt;
}
std::optional<UpdateFileInfo> UpdateConfigManager::CfgInfo() {
  const auto& c = Instance()._updateConfig;
  return c ? c->cfgInfo : std::nullopt;
}
std::optional<UpdateFileInfo> UpdateConfigManager::ConfigInfo() {
  const auto& c = Instance()._updateConfig;
  return c ? c->configInfo : std::nullopt;
}
bool UpdateConfigManager::CheckRes() {
  const auto& c = Instance()._updateConfig;
  return c && c->checkRes;
}

void RemoteConfigManager::Initialize(const std::string& url) {
  auto& self = Instance();
  self._baseUrl = url;
  self._remoteUrl = url + std::string(REMOTE_CONFIG);
  Debugger::Log("远端配置Url:" + self._remoteUrl);
}

void RemoteConfigManager::LoadRemoteConfig(std::function<void(bool)> initCallback) {
  FetchServerConfig<RemoteConfig>(
      Instance()._remoteUrl, TIME_OUT, [](RemoteConfig c) { Instance()._remoteConfig = std::move(c); },
      std::move(initCallback));
}

bool RemoteConfigManager::IsGuidanceScoreOpen() {
  const auto& c = Instance()._remoteConfig;
  return c && c->IsGuidanceScoreOpen;
}
bool RemoteConfigManager::InReview() {
  const auto& c = Instance()._remoteConfig;
  // A missing record counts as true here, the opposite of IsGuidanceScoreOpen, so a failed first
  // fetch leaves this switch on.
  return !c || c->InReview;
}

}  // namespace Game::Config
