#pragma once
// The authoring tool's part of a tile: its record, the tiles it covers and how many cover it.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/geometry/Obb.h"
#include "game/core/level/BlockData.h"
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/core/Ref.h"
#include "stage/math/Color.h"

namespace Game::Korrow {

class BlockHelper : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "BlockHelper";
  static void Reflect(Stage::TypeBuilder<BlockHelper>& t);

  // The side of a tile's overlap box: just under the 100-unit spacing, so neighbours do not overlap.
  static constexpr float OBB_SIZE = 98;

  BlockData blockData;
  // The names of the preview pictures, one per layer; empty when the preview tells layers
  // apart by index alone.
  std::vector<std::string> sprites;
  std::vector<Stage::Ref<BlockHelper>> childern;
  std::int32_t id = 0;
  std::int32_t weight = 0;
  // What the preview shows: the layer's picture, tinted grey while covered.
  std::int32_t shownSprite = 0;
  Stage::Color previewColor = Stage::Color::white();

  [[nodiscard]] BlockData& Data() { return blockData; }
  [[nodiscard]] const BlockData& Data() const { return blockData; }

  void SetId(std::int32_t value) { id = value; }
  void AddWeight() { ++weight; }
  void ClearWeight() { weight = 0; }
  // Stores the record and shows its layer's picture; false (logged) when there is none.
  bool SetData(const BlockData& data);
  bool SetLayer(std::int32_t layer);
  void SetGrey(bool gray) { previewColor = gray ? Stage::Color::grey() : Stage::Color::white(); }
  // Writes the tile's place, angle, id, weight and children into its record and returns it.
  const BlockData& Export();
  void ClearChildren() { childern.clear(); }
  void AddChild(BlockHelper& helper);
  // The tile's overlap box, added (98 x 98) the first time it is asked for.
  [[nodiscard]] Framework::Obb& Obb();

 private:
  bool ShowSprite(std::int32_t layer);
  Stage::Ref<Framework::Obb> _obb;
};

}  // namespace Game::Korrow
