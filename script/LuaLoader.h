#pragma once
// Single script files: scrambled loose files under the data folder, and in authoring
// builds the plain sources of the project's script folder.
#include <optional>
#include <string>
#include <string_view>

namespace scriptExt {

class LuaLoader {
 public:
  static constexpr std::string_view _dataRoot = "data";
  // The project's script folder: the app data folder's "Scripts/LuaScripts".
  [[nodiscard]] static std::string EditorLuaPath();

  // "data/" + the module name as required (no suffix, dots kept), from the data folder or
  // else the shipped content; that path is written back into `filePath`. Any failure: none.
  [[nodiscard]] static std::optional<std::string> LoadLuaData(std::string& filePath);
  // Authoring builds: EditorLuaPath/name with dots as slashes + ".lua", unscrambled.
  [[nodiscard]] static std::optional<std::string> LoadInEditor(std::string& filePath);
};

}  // namespace scriptExt
