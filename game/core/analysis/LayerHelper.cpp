#include "game/core/analysis/LayerHelper.h"

#include <cmath>
#include <cstdlib>

#include "framework/Const.h"
#include "stage/core/Destroy.h"
#include "stage/core/Instantiate.h"
#include "stage/log/Log.h"

namespace Game::Korrow {
namespace {

float SnapToStep(float v) {
  // Halves go to the even step, as the rounding mode does by default.
  return std::nearbyint(v / LayerHelper::SNAP) * LayerHelper::SNAP;
}

int Truncated(float v) {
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

bool LayerHelper::Sort() {
  Stage::Transform& root = Root();
  _transList.clear();
  for (int i = 0; i < root.childCount(); ++i) {
    Stage::Transform& tile = root.GetChild(i);
    Stage::Vector3 p = tile.localPosition();
    tile.setLocalPosition({SnapToStep(p.x), SnapToStep(p.y), p.z});
    _transList.push_back(&tile);
  }
  StableMergeSort(_transList, [](const Stage::Transform* a, const Stage::Transform* b) {
    const Stage::Vector3 pa = a->localPosition();
    const Stage::Vector3 pb = b->localPosition();
    const int ax = Truncated(pa.x), bx = Truncated(pb.x);
    if (std::abs(static_cast<long long>(ax) - bx) > COLUMN_WIDTH) return ax < bx;
    return Truncated(pa.y) > Truncated(pb.y);
  });
  const int layer = transform().GetSiblingIndex();
  const std::vector<Stage::Transform*> sorted = std::move(_transList);
  _transList.clear();
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    Stage::Transform& tile = *sorted[i];
    // Finding a sibling's index is a search; a tile already in place (the usual case once
    // a level was sorted) needs no move.
    if (&root.GetChild(static_cast<int>(i)) != &tile) tile.SetSiblingIndex(static_cast<int>(i));
    auto* helper = tile.sceneObject().GetComponent<BlockHelper>();
    if (!helper) {
      Stage::Log::Error("layer \"" + sceneObject().name() + "\": child \"" + tile.sceneObject().name() + "\" at " +
                        std::to_string(i) + " has no BlockHelper");
      return false;
    }
    if (!helper->SetLayer(layer)) return false;
  }
  return true;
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
  tile.setTag(std::string(Framework::Const::UNTAGGED));
  tile.setName("block");
  Stage::Transform& t = tile.transform();
  t.setLocalScale(Stage::Vector3::one());
  t.setLocalPosition({static_cast<float>(record.p.x), static_cast<float>(record.p.y), 0});
  t.setLocalEulerAngles({0, 0, static_cast<float>(record.a)});
  auto& helper = tile.GetOrAddComponent<BlockHelper>();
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

void LayerHelper::Clear() { Stage::DestroyImmediate(sceneObject()); }

void LayerHelper::Update() { Root().setLocalPosition(Stage::Vector3::zero()); }

}  // namespace Game::Korrow
