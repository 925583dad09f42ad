#pragma once
// The authoring tool on the root of the authoring scene: loads a level into layer and tile
// objects, previews which tiles are covered, and exports the coverage the level file stores.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/optimizer/SuperBehaviour.h"
#include "game/core/analysis/BlockHelper.h"
#include "game/core/analysis/LayerHelper.h"
#include "game/core/deal/TypeDeal.h"
#include "game/core/geometry/ObbShape.h"
#include "game/core/level/LevelData.h"

namespace Game::Korrow {

// How coverage is collected: both give the same children, in the same order.
enum class CoverageMethod {
  Grid,      // only pairs whose bounding boxes meet on a grid are tested
  AllPairs,  // every tile against every tile of every lower layer
};

class LevelDataHelper : public Framework::OptimizerExt::SuperBehaviour {
 public:
  static constexpr const char* kTypeName = "LevelDataHelper";
  static void Reflect(Stage::TypeBuilder<LevelDataHelper>& t);

  static constexpr std::string_view LAYER_NAME = "layer";

  std::int32_t levelId = 0;
  LevelData levelData;
  // The level file being edited: its name (the level number) and its text.
  std::string levelJsonName;
  std::string levelJsonSrc;
  // What tiles are copied from (the scene object tagged "Block" when unset).
  Stage::Ref<Stage::SceneObject> blockTemplate;
  // Preview pictures, one per layer, handed to every tile.
  LayerSprites sprites;

  // A new level file to edit; its name, read as a decimal number, becomes `levelId`.
  void SetLevelJsonSrc(std::string name, std::string text);
  // Builds the tree from `levelJsonSrc` and previews coverage; false (logged) on bad text.
  bool LoadFromTextAsset();
  // Clears the tree, parses `text` into `levelData` and builds the tree; an error text.
  [[nodiscard]] std::string LoadFromText(std::string_view text);
  // Clears the tree, takes `data` and builds the tree (no preview); false (logged) on failure.
  bool LoadData(const LevelData& data);
  // A layer object for index `layer` holding the given tiles.
  LayerHelper* AddLayer(std::int32_t layer, const std::vector<BlockData>& blocks);
  // An empty layer on top.
  LayerHelper& AddEmptyLayer();
  // Destroys every layer object at once, the last first.
  void Clear();

  // Shows covered tiles grey and the others white; false (logged) on a broken scene.
  bool CalculateMask(CoverageMethod method = CoverageMethod::Grid);
  // Exports when the active tiles under the root come in whole groups of three; else
  // does nothing and answers false.
  bool Export();
  // Sorts the layers, collects coverage and fills `levelData.b`; false (logged) on a broken scene.
  bool Export(std::string_view cfgName, CoverageMethod method = CoverageMethod::Grid);

  // The trial deal of the layers as they are, with T = `levelData.difficulty`.
  [[nodiscard]] DealResult TrialDeal(std::int32_t secDifficulty);
  void CalculateDifficultyRange(std::int32_t secDifficulty) { (void)TrialDeal(secDifficulty); }
  [[nodiscard]] std::int32_t CalculateDifficulty(std::int32_t count, std::int32_t secDifficulty) const;
  // The lowest usable secondary difficulty of the layers as they are (see TypeDeal.h).
  [[nodiscard]] std::int32_t CalculateSecDifficulty();

  // The working collections, rebuilt by PrepareData.
  bool PrepareData();
  void ResetBlockInfo();
  void CollectChildren(CoverageMethod method = CoverageMethod::Grid);

  [[nodiscard]] const std::vector<std::vector<Stage::Ref<BlockHelper>>>& BlockList() const { return _blockList; }
  [[nodiscard]] const std::vector<Stage::Ref<BlockHelper>>& AllBlocks() const { return _allBlocks; }
  [[nodiscard]] std::vector<std::int32_t> LayerSizes() const;

 private:
  bool GenAllBlocks();
  // The reset and the coverage collection in one, reusing the child lists of the last run.
  void CollectChildrenAnew(CoverageMethod method);
  // Every layer's tiles' overlap corners, in the working order.
  [[nodiscard]] std::vector<std::vector<Framework::ObbCorners>> LayerCorners();
  // Fills the working collections from the tiles of each layer, in order.
  void Prepare(const std::vector<std::vector<BlockHelper*>>& layers);
  void ExportCommand() { (void)Export(); }
  void CalculateMaskCommand() { (void)CalculateMask(); }
  void AddEmptyLayerCommand() { (void)AddEmptyLayer(); }
  void LoadFromTextAssetCommand() { (void)LoadFromTextAsset(); }

  std::vector<std::vector<Stage::Ref<BlockHelper>>> _blockList;
  std::map<std::int32_t, Stage::Ref<BlockHelper>> _blockDic;
  std::vector<Stage::Ref<BlockHelper>> _allBlocks;
  std::int32_t _blockCount = 0;
  std::vector<BlockHelper*> _live;  // `_allBlocks` resolved, for one collection
};

}  // namespace Game::Korrow
