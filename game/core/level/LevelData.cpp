/*
 * Moves a level between text and LevelData by way of the reflected type: reading goes from text to
 * JSON document to record, writing goes back with the members put in declaration order.
 */
#include "game/core/level/LevelData.h"

#include "game/core/level/DeclarationOrder.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"
#include "stage/reflect/JsonParse.h"
#include "stage/reflect/ValueJson.h"

namespace Game::Korrow {

Stage::Result<LevelData> LevelData::LoadFromJson(std::string_view json) {
  auto document = Stage::ParseJson(json);
  if (!document) return document.failure();
  LevelData level;
  // Broken JSON has already returned the parser's own failure, so this prefix marks text that
  // parses but does not fit the record.
  if (std::string error; !Stage::FromJson(*document, level, error)) return Stage::Failure{"not a level: " + error};
  return level;
}

std::string LevelData::ToString() const {
  return InDeclarationOrder(Stage::ToJson(*this), Stage::Codec<LevelData>::Type()).dump();
}

std::string LevelData::Save(const std::filesystem::path& path) const {
  return Stage::Files::WriteAtomically(path, ToString());
}

Stage::Result<std::string> ReadTextFile(const std::filesystem::path& path) {
  std::string error;
  auto text = Stage::Files::ReadWholeText(path, error);
  if (!text) return Stage::Failure{error};
  return std::move(*text);
}

}  // namespace Game::Korrow
