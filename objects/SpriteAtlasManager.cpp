/*
 * Collects shared data assets and answers sprite lookups by asking each in turn until one has the
 * name.
 */
#include "objects/SpriteAtlasManager.h"

#include <algorithm>

namespace Game::SpriteAtlasManager {

void SpriteAtlasManager::AddAtlasScriptObj(AtlasDataPtr obj) {
  if (!obj) return;
  // Compares pointers, so two assets with equal contents both stay.
  if (std::find(_atlasDataList.begin(), _atlasDataList.end(), obj) != _atlasDataList.end()) return;
  _atlasDataList.push_back(std::move(obj));
}

std::shared_ptr<Stage::Sprite> SpriteAtlasManager::GetSprite(const std::string& spriteName) const {
  // No null check is needed: AddAtlasScriptObj lets none in.
  for (const auto& data : _atlasDataList)
    if (auto sprite = data->GetSprite(spriteName)) return sprite;
  return nullptr;
}

}  // namespace Game::SpriteAtlasManager
