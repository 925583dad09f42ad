#include "game/core/level/LevelData.h"

#include <fstream>
#include <sstream>

#include "game/core/level/DeclarationOrder.h"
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
  const std::string text = ToString();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot write " + path.string();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) return "cannot write " + path.string();
  return {};
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot read " + path.string() + ": no such file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  return std::move(text).str();
}

}  // namespace Game::Korrow
