#pragma once
// The local configuration "config": a scrambled JSON text shipped with the app (a downloaded
// copy in the writable data folder goes first) naming the update server, the app id and the
// app's content version.
#include <optional>
#include <string>
#include <string_view>

#include "assets/service/DottedVersion.h"
#include "framework/pattern/Singleton.h"

namespace Game::Config {

using hoard::DottedVersion;

class LocalConfigManager final : public Framework::Pattern::Singleton::Singleton<LocalConfigManager> {
 public:
  static constexpr std::string_view CONFIG_PATH = "config";

  // Makes the singleton when needed and reads the file (again on every call).
  static void Initialize();
  // "update_url": the HTTPS base address of every server file, ending with "/".
  [[nodiscard]] static const std::string& UpdateUrl() { return Instance()._updateUrl; }
  [[nodiscard]] static const std::string& AppId() { return Instance()._appId; }
  [[nodiscard]] static const std::string& Version() { return Instance()._versionStr; }
  // Version as a dotted version, parsed on first use and kept; none when it does not parse.
  [[nodiscard]] static std::optional<DottedVersion> Ver();

  void Init() override { LoadConfig(); }

 private:
  friend class Framework::Pattern::Singleton::Singleton<LocalConfigManager>;
  LocalConfigManager() = default;
  void LoadConfig();

  std::string _updateUrl;
  std::string _appId;
  std::string _versionStr;
  std::optional<std::optional<DottedVersion>> _ver;
};

}  // namespace Game::Config
