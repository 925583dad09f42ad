#pragma once
// Pictures of tile types: a random one-to-one mapping from type labels to the atlas's art
// numbers, drawn once, so the same label shows the same picture for the generator's life.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/board/ISpriteGetter.h"
#include "ui/atlas/AtlasData.h"

namespace Game::Korrow {

class BlockSpriteGenerator final : public ISpriteGetter {
 public:
  explicit BlockSpriteGenerator(std::int32_t maxNum);

  void SetAtlasData(std::shared_ptr<const Framework::UI::Atlas::AtlasData> atlasData) {
    _atlasData = std::move(atlasData);
  }
  // The atlas sprite named by the label's art number ("0" … "26"); none without one.
  [[nodiscard]] std::shared_ptr<Stage::Sprite> GetSprite(std::int32_t type) const override;
  // The art number of a label, -1 for a label outside the mapping.
  [[nodiscard]] std::int32_t ArtNumber(std::int32_t type) const;

 private:
  std::map<std::int32_t, std::int32_t> _lookupTable;
  std::vector<std::int32_t> _list;
  std::vector<std::string> _spriteNames;  // by label: the decimal text of its art number
  std::shared_ptr<const Framework::UI::Atlas::AtlasData> _atlasData;
};

}  // namespace Game::Korrow
