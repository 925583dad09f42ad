/*
 * Writes two JSON files for the content tools, each finished by an atomic write. The local
 * configuration is validated, dumped to text, scrambled and stored behind a header, while
 * update.json stays plain text and carries the checksum and length of up to three content files.
 * Both functions return the first problem as text and ask whether the target may be replaced
 * before they write.
 */
#include "apps/content/ConfigFiles.h"

#include <nlohmann/json.hpp>

#include "apps/content/ContentBuild.h"
#include "apps/support/Utf8.h"
#include "assets/service/DottedVersion.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/FileKind.h"
#include "stage/files/ReadFile.h"
#include "stage/reflect/ValueJson.h"
#include "storage/files/FileUtility.h"
#include "update/config/UpdateConfig.h"

namespace Content {
namespace fs = std::filesystem;

namespace {

// None when the folder does not hold the file; a file that is there but cannot be read is an error.
std::optional<Game::Config::UpdateFileInfo> InfoOf(const fs::path& file, std::string& error) {
  if (Stage::Files::KindOf(file) == Stage::Files::FileKind::Missing) return std::nullopt;
  // The result is empty both for a missing file and for a failed read, so the caller tells them
  // apart by whether error was filled.
  const auto bytes = Stage::Files::ReadWholeFile(file, error);
  if (!bytes) return std::nullopt;
  return Game::Config::UpdateFileInfo{.crc = CrcText(*bytes), .len = static_cast<std::int64_t>(bytes->size())};
}

}  // namespace

std::string WriteLocalConfig(const fs::path& file, const LocalConfig& config) {
  if (!config.updateUrl.starts_with("https://") || !config.updateUrl.ends_with("/"))
    return "the update URL must be an https:// address ending with \"/\": " + config.updateUrl;
  if (config.appId.empty()) return "the app id is empty";
  // This has to come before the JSON is dumped, because dump() throws on strings that are not
  // valid UTF-8.
  for (const auto& [name, value] : {std::pair{"update URL", &config.updateUrl}, std::pair{"app id", &config.appId},
                                    std::pair{"version", &config.version}})
    if (!Tools::IsUtf8(*value)) return std::string("the ") + name + " is not UTF-8: " + Tools::Printable(*value);
  if (!hoard::DottedVersion::Parse(config.version))
    return "the version must be two to four dotted numbers: " + config.version;
  const nlohmann::json json = {{"update_url", config.updateUrl}, {"appId", config.appId}, {"version", config.version}};
  const std::string text = json.dump(2);
  if (auto refused = Stage::Files::CheckReplaceable(file); !refused.empty()) return refused;
  if (file.has_parent_path()) {
    std::error_code failed;
    fs::create_directories(file.parent_path(), failed);
  }
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  using Framework::Utility::FileUtility;
  // Scrambles in place. The header is handed to the write separately, so it stays unscrambled.
  FileUtility::EncryptBytes(bytes);
  return Stage::Files::WriteAtomically(file, {FileUtility::fileHead, bytes});
}

std::string WriteUpdateJson(const fs::path& folder, bool checkRes) {
  if (Stage::Files::KindBehindLinks(folder) != Stage::Files::FileKind::Folder)
    return folder.string() + ": not a folder";
  const fs::path out = folder / "update.json";
  if (auto refused = Stage::Files::CheckReplaceable(out); !refused.empty()) return refused;
  std::string error;
  Game::Config::UpdateConfig config{.checkRes = checkRes};
  config.mainInfo = InfoOf(folder / "main", error);
  // Each further file is looked at only while error is empty, so the first failed read is the one
  // reported.
  if (error.empty()) config.cfgInfo = InfoOf(folder / "data" / "cfg", error);
  if (error.empty()) config.configInfo = InfoOf(folder / "config", error);
  if (!error.empty()) return error;
  // The loop below erases null members; erase already returns the next position, so the iterator
  // advances only past members that are kept.
  nlohmann::json json = Stage::ToJson(config);
  // Files the folder does not hold are left out, as the updater expects.
  for (auto it = json.begin(); it != json.end();) it = it->is_null() ? json.erase(it) : std::next(it);
  return Stage::Files::WriteAtomically(out, json.dump(2) + "\n");
}

}  // namespace Content
