#pragma once
// Keeps the loaded sprite-lookup data assets and finds sprites by name in them.
#include <memory>
#include <string>
#include <vector>

#include "framework/pattern/Singleton.h"
#include "stage/assets/Sprite.h"
#include "stage/reflect/TypeRegistry.h"
#include "ui/atlas/AtlasData.h"

namespace Game::SpriteAtlasManager {

class SpriteAtlasManager final : public Framework::Pattern::Singleton::SingletonBehavior<SpriteAtlasManager> {
 public:
  static constexpr const char* kTypeName = "SpriteAtlasManager";
  static void Reflect(Stage::TypeBuilder<SpriteAtlasManager>& t) { t.Base<Stage::Behaviour>(); }

  using AtlasDataPtr = std::shared_ptr<const Framework::UI::Atlas::AtlasData>;

  [[nodiscard]] const std::vector<AtlasDataPtr>& atlasDataList() const { return _atlasDataList; }
  // Adds unless already there; none is ignored.
  void AddAtlasScriptObj(AtlasDataPtr obj);
  // The first sprite of that name, asking each data asset in the order they were added.
  [[nodiscard]] std::shared_ptr<Stage::Sprite> GetSprite(const std::string& spriteName) const;

 protected:
  void OnInit() override {}
  void OnRelease() override {}

 private:
  std::vector<AtlasDataPtr> _atlasDataList;
};

}  // namespace Game::SpriteAtlasManager
