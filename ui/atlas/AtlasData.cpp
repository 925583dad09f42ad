#include "ui/atlas/AtlasData.h"

#include "stage/log/Log.h"
#include "util/format/Format.h"

namespace Framework::UI::Atlas {

// Data files name the type before any code touches it.
const Stage::Registration<AtlasData> kAtlasDataRegistration;

void AtlasData::AddSprite(const std::string& spriteName, std::shared_ptr<Stage::Sprite> sprite) {
  if (AtlasObjDic.ContainsKey(spriteName)) {
    Stage::Log::Info(Utility::Format("{0}已经拥有了该{1}图片,", name, spriteName));
    AtlasObjDic.Remove(spriteName);
  }
  AtlasObjDic.Add(spriteName, std::move(sprite));
}

std::shared_ptr<Stage::Sprite> AtlasData::GetSprite(const std::string& spriteName) const {
  const auto* sprite = AtlasObjDic.TryGetValue(spriteName);
  return sprite ? *sprite : nullptr;
}

std::shared_ptr<const AtlasData> AtlasData::Of(const std::shared_ptr<Stage::DataAsset>& asset) {
  if (!asset) return nullptr;
  AtlasData* atlas = asset->As<AtlasData>();
  if (!atlas) return nullptr;
  atlas->name = asset->name();
  // Shares the asset's life: the atlas lives as long as someone holds it.
  return std::shared_ptr<const AtlasData>(asset, atlas);
}

}  // namespace Framework::UI::Atlas
