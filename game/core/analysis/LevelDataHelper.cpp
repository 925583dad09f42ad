/*
 * Turns level data into a tree of layer and tile objects, and the edited tree back into level
 * data. Loading clears the old tree and groups the records into layers; CalculateMask and Export
 * then walk the tree afresh. Both need the same sequence: PrepareData collects the tiles,
 * ResetBlockInfo numbers them and wipes old coverage, and CollectChildren fills it in. The
 * collections refer to scene objects, so after tiles are added, removed or reordered they are
 * stale until PrepareData runs again.
 */
#include "game/core/analysis/LevelDataHelper.h"

#include <algorithm>
#include <charconv>

#include "game/core/analysis/Grid.h"
#include "game/core/geometry/CoverageGrid.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/log/Log.h"

namespace Game::Korrow {

void LevelDataHelper::Reflect(Stage::TypeBuilder<LevelDataHelper>& t) {
  t.Base<SuperBehaviour>()
      .Field("levelId", &LevelDataHelper::levelId)
      .Field("levelData", &LevelDataHelper::levelData)
      .Field("levelJsonName", &LevelDataHelper::levelJsonName)
      .Field("levelJsonSrc", &LevelDataHelper::levelJsonSrc)
      .Field("blockTemplate", &LevelDataHelper::blockTemplate)
      .Field("sprites", &LevelDataHelper::sprites)
      .Method("Export", &LevelDataHelper::ExportCommand)
      .Method("CalculateMask", &LevelDataHelper::CalculateMaskCommand)
      .Method("AddEmptyLayer", &LevelDataHelper::AddEmptyLayerCommand)
      .Method("LoadFromTextAsset", &LevelDataHelper::LoadFromTextAssetCommand);
}

void LevelDataHelper::SetLevelJsonSrc(std::string name, std::string text) {
  levelJsonName = std::move(name);
  levelJsonSrc = std::move(text);
  std::int32_t number = 0;
  const char* end = levelJsonName.data() + levelJsonName.size();
  // The whole name must be a number: "12" sets levelId to 12, while "12a" stops before the end and
  // leaves the old id, as does an empty name.
  if (auto [ptr, ec] = std::from_chars(levelJsonName.data(), end, number); ec == std::errc{} && ptr == end)
    levelId = number;
  else
    Stage::Log::Warning("level file \"" + levelJsonName + "\" is not named by a level number; levelId stays " +
                        std::to_string(levelId));
}

bool LevelDataHelper::LoadFromTextAsset() {
  if (auto error = LoadFromText(levelJsonSrc); !error.empty()) {
    Stage::Log::Error("level file \"" + levelJsonName + "\": " + error);
    return false;
  }
  return CalculateMask();
}

std::string LevelDataHelper::LoadFromText(std::string_view text) {
  // Parsing comes before Clear, so a text that is refused leaves the current tree and levelData as
  // they were.
  auto parsed = LevelData::LoadFromJson(text);
  if (!parsed) return parsed.error();
  Clear();
  levelData = std::move(*parsed);
  if (!GenAllBlocks()) return "the level's tiles could not be made (see the log)";
  return {};
}

bool LevelDataHelper::LoadData(const LevelData& data) {
  Clear();
  levelData = data;
  return GenAllBlocks();
}

void LevelDataHelper::Clear() {
  Stage::Transform& root = *SelfTransform();
  // Counting down keeps the remaining indices valid as children vanish; counting up would skip
  // layers.
  for (int i = root.childCount(); i-- > 0;) Stage::DestroyImmediate(root.GetChild(i).sceneObject());
  _blockList.clear();
  _blockDic.clear();
  _allBlocks.clear();
}

bool LevelDataHelper::GenAllBlocks() {
  // Layers in order of first appearance, tiles in file order within each.
  std::vector<std::pair<std::int32_t, std::vector<BlockData>>> groups;
  // Records on layers 1, 0, 1 give two groups, first layer 1 with two tiles and then layer 0 with
  // one.
  for (const auto& block : levelData.b) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == block.l; });
    if (it == groups.end()) it = groups.insert(groups.end(), {block.l, {}});
    it->second.push_back(block);
  }
  for (const auto& [layer, blocks] : groups)
    if (!AddLayer(layer, blocks)) return false;
  return true;
}

namespace {

// Loaded and empty layers are both made here, so they share the same rectangle, scale and grid.
Stage::SceneObject& MakeLayerObject(Stage::Transform& root, const std::string& name) {
  Stage::SceneObject& layer = Stage::SceneObject::Create(name, root);
  auto& rect = layer.AddComponent<Stage::RectTransform>();
  rect.setAnchorMin({0, 0});
  rect.setAnchorMax({1, 1});
  rect.setOffsetMin({0, 0});
  rect.setOffsetMax({0, 0});
  rect.setLocalScale(Stage::Vector3::one());
  layer.AddComponent<Grid>().cellSize = {100, 100, 1};
  return layer;
}

}  // namespace

LayerHelper* LevelDataHelper::AddLayer(std::int32_t layer, const std::vector<BlockData>& blocks) {
  Stage::SceneObject& object = MakeLayerObject(*SelfTransform(), std::string(LAYER_NAME) + "_" + std::to_string(layer));
  object.transform().SetSiblingIndex(layer);
  auto& helper = object.AddComponent<LayerHelper>();
  // The template and pictures must be set before GenBlocks, because CreateBlock reads both.
  helper.blockTemplate = blockTemplate;
  helper.sprites = sprites;
  if (!helper.GenBlocks(blocks)) return nullptr;
  return &helper;
}

LayerHelper& LevelDataHelper::AddEmptyLayer() {
  Stage::Transform& root = *SelfTransform();
  // childCount is read before the new object exists, so with three layers the new one is named
  // layer_3, after its own index.
  Stage::SceneObject& object = MakeLayerObject(root, std::string(LAYER_NAME) + "_" + std::to_string(root.childCount()));
  object.transform().SetAsLastSibling();
  auto& helper = object.AddComponent<LayerHelper>();
  helper.blockTemplate = blockTemplate;
  helper.sprites = sprites;
  return helper;
}

// Walks layers in sibling order and tiles in child order; one running position serves as index
// into _allBlocks and as key of _blockDic. After false the collections are only partly filled.
bool LevelDataHelper::PrepareData() {
  _blockList.clear();
  _blockDic.clear();
  _allBlocks.clear();
  Stage::Transform& root = *SelfTransform();
  std::int32_t number = 0;
  for (int l = 0; l < root.childCount(); ++l) {
    Stage::Transform& layer = root.GetChild(l);
    auto& tiles = _blockList.emplace_back();
    for (int i = 0; i < layer.childCount(); ++i) {
      Stage::SceneObject& child = layer.GetChild(i).sceneObject();
      auto* helper = child.GetComponent<BlockHelper>();
      if (!helper) {
        Stage::Log::Error("layer \"" + layer.sceneObject().name() + "\": child " + std::to_string(i) + " (\"" +
                          child.name() + "\") has no BlockHelper");
        return false;
      }
      tiles.emplace_back(*helper);
      _allBlocks.emplace_back(*helper);
      _blockDic[number++] = *helper;
    }
  }
  return true;
}

// The id is the position in _allBlocks: layers of 2 and 3 tiles get ids 0 to 1 and 2 to 4. Weights
// and children are wiped because AddChild only adds, so a second run without this would count each
// cover twice.
void LevelDataHelper::ResetBlockInfo() {
  for (std::size_t k = 0; k < _allBlocks.size(); ++k)
    if (BlockHelper* tile = _allBlocks[k].get()) {
      tile->SetId(static_cast<std::int32_t>(k));
      tile->ClearWeight();
      tile->ClearChildren();
    }
}

void LevelDataHelper::CollectChildren(CoverageMethod method) {
  // Upper layers run from the top down, and for each the nearest lower layer comes first, which
  // fixes the order of a tile's children.
  if (method == CoverageMethod::AllPairs) {
    for (std::size_t i = _blockList.size(); i-- > 1;)
      for (std::size_t j = i; j-- > 0;)
        for (const auto& upperRef : _blockList[i])
          for (const auto& lowerRef : _blockList[j]) {
            BlockHelper* upper = upperRef.get();
            BlockHelper* lower = lowerRef.get();
            if (upper && lower && upper->Obb().Intersects(lower->Obb())) upper->AddChild(*lower);
          }
    return;
  }
  // One corner list per layer, in the order PrepareData collected the tiles, because the result
  // names tiles by their position in the flat _allBlocks.
  std::vector<std::vector<Framework::ObbCorners>> layers;
  layers.reserve(_blockList.size());
  for (const auto& tiles : _blockList) {
    auto& corners = layers.emplace_back();
    corners.reserve(tiles.size());
    for (const auto& tile : tiles)
      if (BlockHelper* live = tile.get()) corners.push_back(live->Obb().Corners());
  }
  const Framework::Coverage coverage = Framework::CollectCoverageGrid(layers);
  for (std::size_t u = 0; u < _allBlocks.size(); ++u)
    for (int t : coverage.children[u]) {
      BlockHelper* upper = _allBlocks[u].get();
      BlockHelper* lower = _allBlocks[static_cast<std::size_t>(t)].get();
      if (upper && lower) upper->AddChild(*lower);
    }
}

// Each cover adds one to the lower tile's weight, so a single overlapping tile above is enough for
// grey. levelData is not touched; only Export writes the coverage there.
bool LevelDataHelper::CalculateMask(CoverageMethod method) {
  if (!PrepareData()) return false;
  ResetBlockInfo();
  CollectChildren(method);
  for (const auto& ref : _allBlocks)
    if (BlockHelper* tile = ref.get(); tile && !tile->SetGrey(tile->weight > 0)) return false;
  return true;
}

bool LevelDataHelper::Export() {
  std::vector<BlockHelper*> tiles;
  sceneObject().GetComponentsInChildren(tiles);
  // Nine tiles go on and ten are turned away with nothing renamed, sorted or logged; an empty
  // scene passes, as 0 % 3 is 0.
  if (tiles.size() % 3 != 0) return false;
  return Export(std::to_string(levelId));
}

bool LevelDataHelper::Export(std::string_view cfgName, CoverageMethod method) {
  Stage::Transform& root = *SelfTransform();
  _blockCount = 0;
  for (int k = 0; k < root.childCount(); ++k) {
    Stage::SceneObject& layer = root.GetChild(k).sceneObject();
    layer.setName(std::string(LAYER_NAME) + "_" + std::to_string(k));
    auto* helper = layer.GetComponent<LayerHelper>();
    if (!helper) {
      Stage::Log::Error("level " + std::string(cfgName) + ": layer object \"" + layer.name() + "\" has no LayerHelper");
      return false;
    }
    // Sorting has to come before PrepareData: it snaps positions and reorders children, and both
    // the overlaps and the ids depend on that.
    if (!helper->Sort()) return false;
    _blockCount += helper->BlockCount();
  }
  if (!PrepareData()) return false;
  ResetBlockInfo();
  CollectChildren(method);
  std::vector<BlockData> blocks(static_cast<std::size_t>(_blockCount));
  // Entry k is the tile with id k, so the ids in a record's child list are also positions in this
  // list.
  for (std::size_t k = 0; k < blocks.size() && k < _allBlocks.size(); ++k)
    if (BlockHelper* tile = _allBlocks[k].get()) blocks[k] = tile->Export();
  // Replaced only here, so a failure above keeps the former list, though layers may already be
  // renamed and sorted.
  levelData.b = std::move(blocks);
  Stage::Log::Info("level " + std::string(cfgName) + " exported: " + std::to_string(_blockCount) + " tiles in " +
                   std::to_string(_blockList.size()) + " layers");
  return true;
}

// Counts what PrepareData last collected, so callers here run that first; an empty layer gives 0
// and keeps its place.
std::vector<std::int32_t> LevelDataHelper::LayerSizes() const {
  std::vector<std::int32_t> sizes;
  for (const auto& tiles : _blockList) sizes.push_back(static_cast<std::int32_t>(tiles.size()));
  return sizes;
}

DealResult LevelDataHelper::TrialDeal(std::int32_t secDifficulty) {
  if (!PrepareData()) return {.error = "the authoring scene is broken (see the log)"};
  // The pool lives only for this call, so one trial leaves nothing in it for the next.
  TypePool pool;
  return DealLayers(pool, LayerSizes(), levelData.difficulty, secDifficulty, DealKind::Trial);
}

std::int32_t LevelDataHelper::CalculateDifficulty(std::int32_t count, std::int32_t secDifficulty) const {
  // The qualified name reaches the free function; the bare one would find this member instead.
  return Game::Korrow::CalculateDifficulty(count, levelData.difficulty, secDifficulty);
}

std::int32_t LevelDataHelper::CalculateSecDifficulty() {
  // A broken scene gives 0, with the reason only in the log.
  if (!PrepareData()) return 0;
  return Game::Korrow::CalculateSecDifficulty(LayerSizes(), levelData.difficulty);
}

}  // namespace Game::Korrow
