#include "update/config/LocalConfigManager.h"

#include <nlohmann/json.hpp>

#include "framework/logging/Debugger.h"
#include "storage/files/FileUtility.h"

namespace Game::Config {
using Framework::Debugger::Debugger;

namespace {

// A key's value as text: strings as they are, other values in their JSON form.
std::string TextOf(const nlohmann::json& node) { return node.is_string() ? node.get<std::string>() : node.dump(); }

}  // namespace

void LocalConfigManager::Initialize() { Instance().Init(); }

std::optional<DottedVersion> LocalConfigManager::Ver() {
  auto& self = Instance();
  // The outer optional says whether parsing was tried, the inner one whether it worked, so a
  // failure is kept too and logged once.
  if (!self._ver) {
    self._ver = DottedVersion::Parse(self._versionStr);
    if (!*self._ver) Debugger::LogError("config: version \"" + self._versionStr + "\" is not a dotted version");
  }
  return *self._ver;
}

void LocalConfigManager::LoadConfig() {
  // Cleared first so that an early return leaves empty values, not those of an earlier read.
  _updateUrl.clear();
  _appId.clear();
  _versionStr.clear();
  const auto text = Framework::Utility::FileUtility::GetStrFromFile(CONFIG_PATH, true, true);
  if (!text) {
    Debugger::LogError("config: the local configuration cannot be read");
    return;
  }
  // With exceptions off, malformed text yields a discarded value, which the object check below
  // also catches.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) {
    Debugger::LogError("config: the local configuration is not a JSON object");
    return;
  }
  for (auto [key, field] : {std::pair{"update_url", &_updateUrl}, {"appId", &_appId}, {"version", &_versionStr}}) {
    // A null counts as missing. Either way the loop goes on, so one absent key does not cost the
    // others.
    if (auto it = json.find(key); it != json.end() && !it->is_null())
      *field = TextOf(*it);
    else
      Debugger::LogError(std::string("config: the local configuration has no \"") + key + "\"");
  }
}

}  // namespace Game::Config
