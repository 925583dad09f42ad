/*
 * Shuffles the art numbers 0 to maxNum - 1 over the labels once in the constructor, then answers
 * lookups from the stored result; GetSprite returns null until SetAtlasData has supplied an atlas.
 */
#include "game/core/board/BlockSpriteGenerator.h"

#include <string>

#include "stage/random/Random.h"

namespace Game::Korrow {

BlockSpriteGenerator::BlockSpriteGenerator(std::int32_t maxNum) {
  for (std::int32_t i = 0; i < maxNum; ++i) _list.push_back(i);
  for (std::int32_t key = 0; key < maxNum; ++key) {
    const auto i = static_cast<std::size_t>(Stage::Random::Range(0, static_cast<int>(_list.size())));
    _lookupTable[key] = _list[i];
    _list.erase(_list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The map iterates by ascending key and the keys run from 0 without gaps, so each name lands at
  // its label's index.
  for (const auto& [key, art] : _lookupTable) _spriteNames.push_back(std::to_string(art));
}

std::int32_t BlockSpriteGenerator::ArtNumber(std::int32_t type) const {
  const auto it = _lookupTable.find(type);
  return it == _lookupTable.end() ? -1 : it->second;
}

std::shared_ptr<Stage::Sprite> BlockSpriteGenerator::GetSprite(std::int32_t type) const {
  if (type < 0 || static_cast<std::size_t>(type) >= _spriteNames.size() || !_atlasData) return nullptr;
  return _atlasData->GetSprite(_spriteNames[static_cast<std::size_t>(type)]);
}

}  // namespace Game::Korrow
