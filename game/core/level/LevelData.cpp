#include "game/core/level/LevelData.h"


#include "game/core/level/DeclarationOrder.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"
#include "stage/reflect/ValueJson.h"

namespace Game::Korrow {

std::optional<LevelData> LevelData::LoadFromJson(std::string_view json, std::string& error) {
  Stage::Json document;
  try {
    document = Stage::Json::parse(json);
  } catch (const Stage::Json::exception& e) {  // parse errors and numbers beyond a double
    error = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
  LevelData level;
  if (!Stage::FromJson(document, level, error)) {
    error = "not a level: " + error;
    return std::nullopt;
  }
  return level;
}

std::string LevelData::ToString() const {
  return InDeclarationOrder(Stage::ToJson(*this), Stage::Codec<LevelData>::Type()).dump();
}

std::string LevelData::Save(const std::filesystem::path& path) const {
  return Stage::Files::WriteAtomically(path, ToString());
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string& error) {
  return Stage::Files::ReadWholeText(path, error);
}

}  // namespace Game::Korrow
