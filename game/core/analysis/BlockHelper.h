#pragma once
// The authoring tool's part of a tile: its record, the tiles it covers and how many cover it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/geometry/Obb.h"
#include "game/core/level/BlockData.h"
#include "stage/assets/Sprite.h"
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/Image.h"

namespace Game::Korrow {

// One preview picture per layer index; layers are told apart by colour.
using LayerSprites = std::vector<std::shared_ptr<Stage::Sprite>>;

class BlockHelper : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "BlockHelper";
  static void Reflect(Stage::TypeBuilder<BlockHelper>& t);

  // The side of a tile's overlap box: just under the 100-unit spacing, so neighbours do not overlap.
  static constexpr float OBB_SIZE = 98;

  BlockData blockData;
  // The tile shows sprites[l]: a layer without an entry is a broken scene.
  LayerSprites sprites;
  std::vector<Stage::Ref<BlockHelper>> childern;
  std::int32_t id = 0;
  std::int32_t weight = 0;

  [[nodiscard]] BlockData& Data() { return blockData; }
  [[nodiscard]] const BlockData& Data() const { return blockData; }

  void SetId(std::int32_t value) { id = value; }
  void AddWeight() { ++weight; }
  void ClearWeight() { weight = 0; }
  // Stores the record and shows its layer's picture on the tile's image; false (logged) when
  // the layer has no picture or the tile no image.
  bool SetData(const BlockData& data);
  bool SetLayer(std::int32_t layer);
  // Tints the tile's graphic grey (covered) or white; false (logged) when it has none.
  bool SetGrey(bool gray);
  // Writes the tile's place, angle, id, weight and children into its record and returns it.
  const BlockData& Export();
  void ClearChildren() { childern.clear(); }
  void AddChild(BlockHelper& helper);
  // The tile's overlap box, added (98 x 98) the first time it is asked for.
  [[nodiscard]] Framework::Obb& Obb();
  // The first graphic and the first image at or below the tile object; null when there is none.
  [[nodiscard]] Stage::Graphic* graphic();
  [[nodiscard]] Stage::Image* image();

 private:
  bool ShowSprite(std::int32_t layer);
  // "tile "block" (id 4) on layer 2" for the error lines of a broken scene.
  [[nodiscard]] std::string Describe(std::int32_t layer) const;
  Stage::Ref<Stage::Graphic> _graphic;
  Stage::Ref<Stage::Image> _image;
  Stage::Ref<Framework::Obb> _obb;
};

}  // namespace Game::Korrow
