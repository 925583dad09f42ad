#include "game/core/analysis/LayerHelper.h"

#include <cmath>
#include <cstdlib>

#include "framework/Const.h"
#include "stage/core/Destroy.h"
#include "stage/core/Instantiate.h"
#include "stage/log/Log.h"

namespace Game::Korrow {
namespace {

// 62.5 / 25 is 2.5 and goes to 2, giving 50; 87.5 / 25 is 3.5 and goes to 4, giving 100.
float SnapToStep(float v) {
  // Halves go to the even step, as the rounding mode does by default.
  return std::nearbyint(v / LayerHelper::SNAP) * LayerHelper::SNAP;
}

int Truncated(float v) {
  // NaN fails both comparisons and gives 0; the bounds stay inside the range of int, since casting
  // a float beyond it is undefined.
  if (!(v > -2.0e9f && v < 2.0e9f)) return 0;
  return static_cast<int>(v);
}

}  // namespace

void LayerHelper::Reflect(Stage::TypeBuilder<LayerHelper>& t) {
  t.Base<Stage::Behaviour>()
      .Field("blockTemplate", &LayerHelper::blockTemplate)
      .Field("sprites", &LayerHelper::sprites)
      .Method("Sort", &LayerHelper::SortCommand);
}

Stage::Transform& LayerHelper::Root() {
  if (Stage::Transform* root = _root.get()) return *root;
  Stage::Transform& own = transform();
  _root = own;
  return own;
}

bool LayerHelper::Sort() { return Sort(nullptr); }

bool LayerHelper::Sort(std::vector<BlockHelper*>* sortedTiles) {
  Stage::Transform& root = Root();
  _transList.clear();
  // The comparison reads each tile's truncated place; worked out once per tile, not per comparison.
  struct Keyed {
    int x, y;
    Stage::Transform* tile;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<std::size_t>(root.childCount()));
  for (int i = 0; i < root.childCount(); ++i) {
    Stage::Transform& tile = root.GetChild(i);
    const Stage::Vector3 p = tile.localPosition();
    tile.setLocalPosition({SnapToStep(p.x), SnapToStep(p.y), p.z});
    _transList.push_back(&tile);
    // Read back: the comparison sees the place as the transform keeps it.
    const Stage::Vector3 kept = tile.localPosition();
    keyed.push_back({Truncated(kept.x), Truncated(kept.y), &tile});
  }
  StableMergeSort(keyed, [](const Keyed& a, const Keyed& b) {
    if (std::abs(static_cast<long long>(a.x) - b.x) > COLUMN_WIDTH) return a.x < b.x;
    return a.y > b.y;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) _transList[i] = keyed[i].tile;
  const int layer = transform().GetSiblingIndex();
  const std::vector<Stage::Transform*> sorted = std::move(_transList);
  _transList.clear();
  if (sortedTiles) sortedTiles->clear();
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    Stage::Transform& tile = *sorted[i];
    // Finding a sibling's index is a search; a tile already in place (the usual case once
    // a level was sorted) needs no move.
    if (&root.GetChild(static_cast<int>(i)) != &tile) tile.SetSiblingIndex(static_cast<int>(i));
    auto* helper = TileAt(i, tile);
    if (!helper) {
      Stage::Log::Error("layer \"" + sceneObject().name() + "\": child \"" + tile.sceneObject().name() + "\" at " +
                        std::to_string(i) + " has no BlockHelper");
      return false;
    }
    if (!helper->SetLayer(layer)) return false;
    if (sortedTiles) sortedTiles->push_back(helper);
  }
  _sortedTiles.resize(sorted.size());
  return true;
}

BlockHelper* LayerHelper::TileAt(std::size_t i, Stage::Transform& tile) {
  // Looking a component up tries every component of the object in turn; the tile found at
  // this place by the last sort is the one found again while it lives on the same object.
  if (i < _sortedTiles.size())
    if (BlockHelper* known = _sortedTiles[i].get(); known && &known->transform() == &tile) return known;
  auto* helper = tile.sceneObject().GetComponent<BlockHelper>();
  if (!helper) return nullptr;
  if (i >= _sortedTiles.size()) _sortedTiles.resize(i + 1);
  _sortedTiles[i] = *helper;
  return helper;
}

BlockHelper* LayerHelper::CreateBlock(const BlockData& record) {
  Stage::Ref<Stage::SceneObject> original = blockTemplate;
  if (!original) original = Stage::SceneObject::FindWithTag(Framework::Const::BLOCK);
  if (!original) {
    Stage::Log::Error("layer \"" + sceneObject().name() + "\": no tile template (no object tagged \"" +
                      std::string(Framework::Const::BLOCK) + "\")");
    return nullptr;
  }
  Stage::SceneObject& tile = Stage::Instantiate(*original, Root());
  // A copy that kept the template's tag could be found by FindWithTag as the next template.
  tile.setTag(std::string(Framework::Const::UNTAGGED));
  tile.setName("block");
  Stage::Transform& t = tile.transform();
  t.setLocalScale(Stage::Vector3::one());
  t.setLocalPosition({static_cast<float>(record.p.x), static_cast<float>(record.p.y), 0});
  t.setLocalEulerAngles({0, 0, static_cast<float>(record.a)});
  auto& helper = tile.GetOrAddComponent<BlockHelper>();
  // SetData picks the picture out of sprites, so the list must be in place first.
  helper.sprites = sprites;
  if (!helper.SetData(record)) return nullptr;
  return &helper;
}

bool LayerHelper::GenBlocks(const std::vector<BlockData>& blocks) {
  for (const auto& record : blocks)
    if (!CreateBlock(record)) return false;
  return true;
}

BlockHelper* LayerHelper::AddBlock() {
  BlockData record;
  record.l = transform().GetSiblingIndex();
  return CreateBlock(record);
}

// This component goes with its object, so the helper must not be used after the call.
void LayerHelper::Clear() { Stage::DestroyImmediate(sceneObject()); }

// Holds the layer at its parent's origin, so tile coordinates of different layers stay comparable.
void LayerHelper::Update() { Root().setLocalPosition(Stage::Vector3::zero()); }

}  // namespace Game::Korrow
