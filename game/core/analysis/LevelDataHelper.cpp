/*
 * Builds a level's records into layer objects with tile children, works out which tiles lie over
 * which, and turns the scene back into records. Loading clears the tree, groups the records by
 * layer and lets a LayerHelper make the tiles. Coverage runs on working collections that Prepare
 * fills: the tiles by layer, and the same tiles numbered straight through from the first layer.
 * That number becomes the tile's id, so Prepare has to run before coverage is collected. The
 * preview takes the scene in its present order, while an export sorts the layers first and leaves
 * its result in levelData.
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

// The methods are bound through wrappers that drop the result, so whoever calls them by name does
// not see a false answer.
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
  // The whole name has to be the number: "12" sets 12, while "12a" stops early and an empty or too
  // large number gives an error. In those cases levelId stays, though the new name and text are
  // already stored.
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
  auto parsed = LevelData::LoadFromJson(text);
  // Parsing comes before Clear, so unreadable text leaves the present tree and levelData as they
  // were. A failure after that point leaves the new levelData with a partly built tree.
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
  // Each child is gone at once, so counting down keeps the remaining indexes valid; counting up
  // would skip every second layer.
  for (int i = root.childCount(); i-- > 0;) Stage::DestroyImmediate(root.GetChild(i).sceneObject());
  // These handles name the tiles just destroyed. levelData is left alone, as the loaders replace
  // it themselves.
  _blockList.clear();
  _blockDic.clear();
  _allBlocks.clear();
}

bool LevelDataHelper::GenAllBlocks() {
  // Layers in order of first appearance, tiles in file order within each.
  std::vector<std::pair<std::int32_t, std::vector<BlockData>>> groups;
  for (const auto& block : levelData.b) {
    // Records of one layer need not be adjacent: layers 2, 0, 2 give group 2 with two records,
    // then group 0 with one.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == block.l; });
    if (it == groups.end()) it = groups.insert(groups.end(), {block.l, {}});
    it->second.push_back(block);
  }
  for (const auto& [layer, blocks] : groups)
    if (!AddLayer(layer, blocks)) return false;
  return true;
}

namespace {

Stage::SceneObject& MakeLayerObject(Stage::Transform& root, const std::string& name) {
  Stage::SceneObject& layer = Stage::SceneObject::Create(name, root);
  auto& rect = layer.AddComponent<Stage::RectTransform>();
  // Anchors at opposite corners with zero offsets stretch the layer over its whole parent.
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
  // The place among the siblings is what counts as the layer later on: sorting stamps it on the
  // tiles and Export renames by it. Two layers numbered 0 and 2 are exported as layer_0 and
  // layer_1.
  object.transform().SetSiblingIndex(layer);
  auto& helper = object.AddComponent<LayerHelper>();
  // Both have to be set before GenBlocks, which copies the template and hands the pictures to each
  // tile it makes.
  helper.blockTemplate = blockTemplate;
  helper.sprites = sprites;
  if (!helper.GenBlocks(blocks)) return nullptr;
  return &helper;
}

LayerHelper& LevelDataHelper::AddEmptyLayer() {
  Stage::Transform& root = *SelfTransform();
  // The count is taken before the new object exists, so with three layers present the new one is
  // called layer_3.
  Stage::SceneObject& object = MakeLayerObject(root, std::string(LAYER_NAME) + "_" + std::to_string(root.childCount()));
  object.transform().SetAsLastSibling();
  auto& helper = object.AddComponent<LayerHelper>();
  helper.blockTemplate = blockTemplate;
  helper.sprites = sprites;
  return helper;
}

namespace {

// Puts `tile` at `list[k]`; a handle already naming it is kept, so preparing the same scene
// again neither allocates nor touches the handles' counts.
void Keep(std::vector<Stage::Ref<BlockHelper>>& list, std::size_t k, BlockHelper& tile) {
  // k may be at most the list's size; callers fill from 0 upwards without gaps, so a new place is
  // always the next one.
  if (k == list.size())
    list.emplace_back(tile);
  else if (list[k].get() != &tile)
    list[k] = tile;
}

}  // namespace

bool LevelDataHelper::PrepareData() {
  Stage::Transform& root = *SelfTransform();
  std::vector<std::vector<BlockHelper*>> layers(static_cast<std::size_t>(root.childCount()));
  for (int l = 0; l < root.childCount(); ++l) {
    Stage::Transform& layer = root.GetChild(l);
    auto& tiles = layers[static_cast<std::size_t>(l)];
    tiles.reserve(static_cast<std::size_t>(layer.childCount()));
    for (int i = 0; i < layer.childCount(); ++i) {
      Stage::SceneObject& child = layer.GetChild(i).sceneObject();
      auto* helper = child.GetComponent<BlockHelper>();
      if (!helper) {
        Stage::Log::Error("layer \"" + layer.sceneObject().name() + "\": child " + std::to_string(i) + " (\"" +
                          child.name() + "\") has no BlockHelper");
        // The collections are emptied so that nobody goes on working with the tiles of an earlier,
        // intact scene.
        _blockList.clear();
        _blockDic.clear();
        _allBlocks.clear();
        return false;
      }
      tiles.push_back(helper);
    }
  }
  Prepare(layers);
  return true;
}

void LevelDataHelper::Prepare(const std::vector<std::vector<BlockHelper*>>& layers) {
  _blockList.resize(layers.size());
  std::size_t number = 0;
  // Numbers and map keys both rise, so one iterator moving forward updates the map in a single
  // pass. Layers of 3 and 2 tiles get the numbers 0 to 2 and 3 to 4.
  auto entry = _blockDic.begin();
  for (std::size_t l = 0; l < layers.size(); ++l) {
    auto& tiles = _blockList[l];
    if (tiles.size() > layers[l].size()) tiles.resize(layers[l].size());
    for (std::size_t i = 0; i < layers[l].size(); ++i, ++number) {
      BlockHelper& tile = *layers[l][i];
      Keep(tiles, i, tile);
      Keep(_allBlocks, number, tile);
      const auto key = static_cast<std::int32_t>(number);
      while (entry != _blockDic.end() && entry->first < key) entry = _blockDic.erase(entry);
      if (entry != _blockDic.end() && entry->first == key) {
        if (entry->second.get() != &tile) entry->second = tile;
        ++entry;
      } else {
        // The new entry goes in just before `entry`; stepping past it keeps the iterator at the
        // first key not yet dealt with.
        entry = std::next(_blockDic.emplace_hint(entry, key, tile));
      }
    }
  }
  // Cuts what a larger scene left behind: going from 5 tiles to 3 drops the numbers 3 and 4 here
  // and in the map.
  _allBlocks.resize(number);
  _blockDic.erase(entry, _blockDic.end());
}

// Needed before CollectChildren, which adds to the child lists it finds instead of replacing them.
void LevelDataHelper::ResetBlockInfo() {
  for (std::size_t k = 0; k < _allBlocks.size(); ++k)
    if (BlockHelper* tile = _allBlocks[k].get()) {
      tile->SetId(static_cast<std::int32_t>(k));
      tile->ClearWeight();
      tile->ClearChildren();
    }
}

// Coverage numbers the tiles by counting through these lists, which matches `_allBlocks` as long
// as every handle is live.
std::vector<std::vector<Framework::ObbCorners>> LevelDataHelper::LayerCorners() {
  std::vector<std::vector<Framework::ObbCorners>> layers;
  layers.reserve(_blockList.size());
  for (const auto& tiles : _blockList) {
    auto& corners = layers.emplace_back();
    corners.reserve(tiles.size());
    for (const auto& tile : tiles)
      if (BlockHelper* live = tile.get()) corners.push_back(live->Obb().Corners());
  }
  return layers;
}

void LevelDataHelper::CollectChildren(CoverageMethod method) {
  if (method == CoverageMethod::AllPairs) {
    // Goes from the top layer down, and for each layer from the nearest one below: three layers
    // are paired as 2-1, 2-0, 1-0. Layer 0 has nothing beneath it and is never the upper one.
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
  const Framework::Coverage coverage = Framework::CollectCoverageGrid(LayerCorners());
  for (std::size_t u = 0; u < _allBlocks.size() && u < coverage.weight.size(); ++u) {
    BlockHelper* upper = _allBlocks[u].get();
    if (!upper) continue;
    const auto children = coverage.ChildrenOf(u);
    upper->childern.reserve(upper->childern.size() + children.size());
    for (int t : children)
      if (BlockHelper* lower = _allBlocks[static_cast<std::size_t>(t)].get()) upper->AddChild(*lower);
  }
}

void LevelDataHelper::CollectChildrenAnew(CoverageMethod method) {
  if (method == CoverageMethod::AllPairs) {
    ResetBlockInfo();
    CollectChildren(method);
    return;
  }
  // What the reset and the collection leave, with each child list written over the one of
  // the last collection: the handles that stay the same are not made again. Each tile's
  // handle is read once, not once per tile covering it.
  _live.resize(_allBlocks.size());
  for (std::size_t k = 0; k < _allBlocks.size(); ++k)
    if (BlockHelper* tile = _live[k] = _allBlocks[k].get()) {
      tile->SetId(static_cast<std::int32_t>(k));
      tile->ClearWeight();
    }
  // All weights are zero by now. Clearing them inside the next loop would wipe weight already
  // added by a tile handled earlier.
  const Framework::Coverage coverage = Framework::CollectCoverageGrid(LayerCorners());
  for (std::size_t u = 0; u < _live.size(); ++u) {
    BlockHelper* upper = _live[u];
    if (!upper) continue;
    std::size_t kept = 0;
    if (u < coverage.weight.size())
      for (int t : coverage.ChildrenOf(u))
        if (BlockHelper* lower = _live[static_cast<std::size_t>(t)]) {
          lower->AddWeight();
          Keep(upper->childern, kept++, *lower);
        }
    // Keep overwrote the list from the front; this cuts the old tail. A list of 4 with 2 children
    // found now ends at 2, and one with none found ends empty.
    upper->childern.resize(kept);
  }
}

bool LevelDataHelper::CalculateMask(CoverageMethod method) {
  if (!PrepareData()) return false;
  // The preview renumbers the tiles and rewrites their weights and children, but neither sorts
  // them nor changes levelData.
  CollectChildrenAnew(method);
  for (const auto& ref : _allBlocks)
    if (BlockHelper* tile = ref.get(); tile && !tile->SetGrey(tile->weight > 0)) return false;
  return true;
}

bool LevelDataHelper::Export() {
  std::vector<BlockHelper*> tiles;
  sceneObject().GetComponentsInChildren(tiles);
  // 7 tiles are refused, 0 pass. Only this overload checks the groups of three; the one taking a
  // name exports any number.
  if (tiles.size() % 3 != 0) return false;
  return Export(std::to_string(levelId));
}

bool LevelDataHelper::Export(std::string_view cfgName, CoverageMethod method) {
  Stage::Transform& root = *SelfTransform();
  _blockCount = 0;
  // Sorting meets every tile in its new order: the preparation takes the tiles from there.
  std::vector<std::vector<BlockHelper*>> sorted(static_cast<std::size_t>(root.childCount()));
  for (int k = 0; k < root.childCount(); ++k) {
    Stage::SceneObject& layer = root.GetChild(k).sceneObject();
    layer.setName(std::string(LAYER_NAME) + "_" + std::to_string(k));
    auto* helper = layer.GetComponent<LayerHelper>();
    if (!helper) {
      Stage::Log::Error("level " + std::string(cfgName) + ": layer object \"" + layer.name() + "\" has no LayerHelper");
      return false;
    }
    if (!helper->Sort(&sorted[static_cast<std::size_t>(k)])) return false;
    // Sort fails on a child that is not a tile, so this sum equals the number of tiles handed to
    // Prepare.
    _blockCount += helper->BlockCount();
  }
  Prepare(sorted);
  CollectChildrenAnew(method);
  // Written over the records already there: their child lists keep their room.
  levelData.b.resize(static_cast<std::size_t>(_blockCount));
  // Record k comes from the tile with id k, so the order of the records is that of the coverage
  // numbering.
  for (std::size_t k = 0; k < levelData.b.size(); ++k) {
    BlockHelper* tile = k < _allBlocks.size() ? _allBlocks[k].get() : nullptr;
    if (tile)
      levelData.b[k] = tile->Export();
    else
      levelData.b[k] = BlockData{};
  }
  Stage::Log::Info("level " + std::string(cfgName) + " exported: " + std::to_string(_blockCount) + " tiles in " +
                   std::to_string(_blockList.size()) + " layers");
  return true;
}

// Reports the layers as last prepared, so callers run PrepareData first to get the present scene.
std::vector<std::int32_t> LevelDataHelper::LayerSizes() const {
  std::vector<std::int32_t> sizes;
  for (const auto& tiles : _blockList) sizes.push_back(static_cast<std::int32_t>(tiles.size()));
  return sizes;
}

DealResult LevelDataHelper::TrialDeal(std::int32_t secDifficulty) {
  if (!PrepareData()) return {.error = "the authoring scene is broken (see the log)"};
  TypePool pool;
  return DealLayers(pool, LayerSizes(), levelData.difficulty, secDifficulty, DealKind::Trial);
}

std::int32_t LevelDataHelper::CalculateDifficulty(std::int32_t count, std::int32_t secDifficulty) const {
  // The qualified name picks the free function; the bare name would find this member instead.
  return Game::Korrow::CalculateDifficulty(count, levelData.difficulty, secDifficulty);
}

std::int32_t LevelDataHelper::CalculateSecDifficulty() {
  // Here 0 stands for a broken scene, which PrepareData has already logged.
  if (!PrepareData()) return 0;
  return Game::Korrow::CalculateSecDifficulty(LayerSizes(), levelData.difficulty);
}

}  // namespace Game::Korrow
