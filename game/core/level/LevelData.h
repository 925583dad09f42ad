#pragma once
// One level in memory: the difficulty it was authored for and all its tiles.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/level/BlockData.h"
#include "stage/object/Result.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::Korrow {

struct LevelData {
  std::int32_t difficulty = 0;     // tile types the level was authored for
  std::int32_t secDifficulty = 0;  // carried with the level; play time takes its own
  std::vector<BlockData> b;        // all tiles

  [[nodiscard]] std::vector<BlockData>& BlockArr() { return b; }
  [[nodiscard]] const std::vector<BlockData>& BlockArr() const { return b; }
  void BlockArr(std::vector<BlockData> blocks) { b = std::move(blocks); }

  // A level from file text, or why the text is not a level.
  // Members left out take their defaults; members the records do not know are ignored.
  [[nodiscard]] static Stage::Result<LevelData> LoadFromJson(std::string_view json);
  // Compact JSON, members in declaration order.
  [[nodiscard]] std::string ToString() const;
  // Writes ToString() as UTF-8, replacing the file; an error text, empty on success.
  [[nodiscard]] std::string Save(const std::filesystem::path& path) const;

  bool operator==(const LevelData&) const = default;

  static void Reflect(Stage::StructBuilder<LevelData>& s) {
    s.Field("difficulty", &LevelData::difficulty)
        .Field("secDifficulty", &LevelData::secDifficulty)
        .Field("b", &LevelData::b);
  }
};

// A whole file's text, or an error naming the file when it cannot be read.
[[nodiscard]] Stage::Result<std::string> ReadTextFile(const std::filesystem::path& path);

}  // namespace Game::Korrow
