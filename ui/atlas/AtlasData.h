#pragma once
// A data asset naming a set of sprites (the tile pictures, icon sets). File form
// (".data.json"):
//   {"type": "AtlasData", "data": {"AtlasObjDic": {"_keys": ["0", "1"],
//                                                  "_values": ["Assets/Res/tiles/0.png", "Assets/Res/tiles/1.png"]}}}
#include <memory>
#include <string>
#include <string_view>

#include "stage/assets/DataAsset.h"
#include "stage/reflect/TypeRegistry.h"
#include "ui/atlas/ScriptObjectDic.h"

namespace Framework::UI::Atlas {

struct AtlasData {
  static constexpr const char* kTypeName = "AtlasData";

  ScriptObjectDic AtlasObjDic;
  // The asset's name, for messages; not stored (the asset file names it).
  std::string name;

  // Adds a sprite; one already there under the name is logged and replaced.
  void AddSprite(const std::string& spriteName, std::shared_ptr<Stage::Sprite> sprite);
  // The sprite, or none when the name is absent or its sprite is gone.
  [[nodiscard]] std::shared_ptr<Stage::Sprite> GetSprite(const std::string& spriteName) const;

  // The atlas a loaded data asset holds (its name filled in), or none when it holds another type.
  [[nodiscard]] static std::shared_ptr<const AtlasData> Of(const std::shared_ptr<Stage::DataAsset>& asset);

  static void Reflect(Stage::StructBuilder<AtlasData>& s) { s.Field("AtlasObjDic", &AtlasData::AtlasObjDic); }
};

}  // namespace Framework::UI::Atlas
