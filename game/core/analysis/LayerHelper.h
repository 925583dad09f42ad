#pragma once
// The authoring tool's part of a layer object: its tiles as children, sorted into columns.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/core/analysis/BlockHelper.h"
#include "game/core/level/BlockData.h"
#include "stage/core/Behaviour.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::Korrow {

class LayerHelper : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "LayerHelper";
  static void Reflect(Stage::TypeBuilder<LayerHelper>& t);

  // Tiles within this distance in x count as one column when sorting.
  static constexpr int COLUMN_WIDTH = 50;
  // Sorting snaps tile positions to this step.
  static constexpr float SNAP = 25;

  // What new tiles are copied from (the scene object tagged "Block" when unset).
  Stage::Ref<Stage::SceneObject> blockTemplate;
  // Preview pictures handed to new tiles.
  LayerSprites sprites;

  [[nodiscard]] Stage::Transform& Root();
  [[nodiscard]] int BlockCount() { return Root().childCount(); }

  // Snaps every tile to the 25-unit step and orders them in columns, left to right, each
  // top to bottom; false (logged) at a child that is not a tile.
  bool Sort();
  // The same, also handing back the layer's tiles in their new order.
  bool Sort(std::vector<BlockHelper*>* sortedTiles);
  // One tile per record, in order; false (logged) when a tile cannot be made.
  bool GenBlocks(const std::vector<BlockData>& blocks);
  // One new tile on this layer at its origin.
  BlockHelper* AddBlock();
  // Destroys the layer object at once.
  void Clear();

  void Update() override;

 private:
  void SortCommand() { (void)Sort(); }
  BlockHelper* CreateBlock(const BlockData& record);
  // The BlockHelper of the tile sorted to place i (null when it has none).
  BlockHelper* TileAt(std::size_t i, Stage::Transform& tile);
  Stage::Ref<Stage::Transform> _root;
  std::vector<Stage::Transform*> _transList;          // work list of one Sort call
  std::vector<Stage::Ref<BlockHelper>> _sortedTiles;  // the tiles the last Sort found, in order
};

// Merges in order, taking the later element only when `first(later, earlier)`: any answer
// of the comparison gives some order (never undefined behaviour), equal ones keep theirs.
template <class T, class Compare>
void StableMergeSort(std::vector<T>& items, Compare first) {
  std::vector<T> buffer(items.size());
  for (std::size_t width = 1; width < items.size(); width *= 2) {
    for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, items.size());
      const std::size_t hi = std::min(lo + 2 * width, items.size());
      std::size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) buffer[out++] = first(items[b], items[a]) ? items[b++] : items[a++];
      while (a < mid) buffer[out++] = items[a++];
      while (b < hi) buffer[out++] = items[b++];
    }
    items.swap(buffer);
  }
}

}  // namespace Game::Korrow
