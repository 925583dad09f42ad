#include "apps/content/ConfigFiles.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/content/ContentBuild.h"
#include "stage/reflect/ValueJson.h"
#include "storage/files/FileUtility.h"
#include "update/config/DottedVersion.h"
#include "update/config/UpdateConfig.h"

namespace Content {
namespace fs = std::filesystem;

namespace {

std::optional<Game::Config::UpdateFileInfo> InfoOf(const fs::path& file) {
  std::error_code missing;
  if (!fs::is_regular_file(file, missing)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return Game::Config::UpdateFileInfo{.crc = CrcText(bytes), .len = static_cast<std::int64_t>(bytes.size())};
}

}  // namespace

std::string WriteLocalConfig(const fs::path& file, const LocalConfig& config) {
  if (!config.updateUrl.starts_with("https://") || !config.updateUrl.ends_with("/"))
    return "the update URL must be an https:// address ending with \"/\": " + config.updateUrl;
  if (config.appId.empty()) return "the app id is empty";
  if (!Game::Config::DottedVersion::Parse(config.version))
    return "the version must be two to four dotted numbers: " + config.version;
  const nlohmann::json json = {{"update_url", config.updateUrl}, {"appId", config.appId}, {"version", config.version}};
  const std::string text = json.dump(2);
  if (file.has_parent_path()) {
    std::error_code failed;
    fs::create_directories(file.parent_path(), failed);
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!Framework::Utility::FileUtility::SaveBytesToPath(bytes, file.string(), /*encrypt=*/true))
    return "cannot write " + file.string();
  return {};
}

std::string WriteUpdateJson(const fs::path& folder, bool checkRes) {
  if (!fs::is_directory(folder)) return folder.string() + ": not a folder";
  Game::Config::UpdateConfig config{.mainInfo = InfoOf(folder / "main"),
                                    .cfgInfo = InfoOf(folder / "data" / "cfg"),
                                    .configInfo = InfoOf(folder / "config"),
                                    .checkRes = checkRes};
  nlohmann::json json = Stage::ToJson(config);
  // Files the folder does not hold are left out, as the updater expects.
  for (auto it = json.begin(); it != json.end();) it = it->is_null() ? json.erase(it) : std::next(it);
  const fs::path out = folder / "update.json";
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << json.dump(2) << '\n';
  file.close();
  return file ? std::string{} : "cannot write " + out.string();
}

}  // namespace Content
