#pragma once
// `content config` and `content update-json`: the local configuration "config" (scrambled
// JSON naming the update server, app id and content version) and "update.json" (CRC-32 text
// and length of the content files "main", "config" and "data/cfg" of a server folder).
#include <filesystem>
#include <string>

namespace Content {

struct LocalConfig {
  std::string updateUrl;  // https, ending with "/"
  std::string appId;
  std::string version;  // two to four dotted numbers
};

// Writes `file` in the scrambled text format; an error text, empty on success.
[[nodiscard]] std::string WriteLocalConfig(const std::filesystem::path& file, const LocalConfig& config);

// Writes `folder`/update.json listing whichever of the three content files the folder holds;
// an error text, empty on success.
[[nodiscard]] std::string WriteUpdateJson(const std::filesystem::path& folder, bool checkRes);

}  // namespace Content
