#pragma once
// Plays one level at a time: builds the layers and tiles from the level records, deals the
// types, flies the layers in, connects taps to the clear bar and counts groups until
// victory; carries out the player aids. Everything that happens is told through events.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/requests/AssetRequest.h"
#include "framework/optimizer/SuperBehaviour.h"
#include "game/core/bar/ClearBar.h"
#include "game/core/board/Block.h"
#include "game/core/board/BlockLayer.h"
#include "game/core/board/BlockSpriteGenerator.h"
#include "game/core/deal/PositionSpawner.h"
#include "game/core/deal/TypePool.h"
#include "game/core/level/LevelData.h"
#include "stage/assets/TextAsset.h"
#include "stage/core/Event.h"
#include "stage/ui/RawImage.h"

namespace Game::Korrow {

class LevelManager : public Framework::OptimizerExt::SuperBehaviour {
 public:
  static constexpr const char* kTypeName = "LevelManager";
  static void Reflect(Stage::TypeBuilder<LevelManager>& t);

  // The tile pictures, a data asset; R::GetBlock adds its suffix.
  static constexpr std::string_view BLOCK_ATLAS = "Assets/Res/0_basic/0_atlas/object/block02";
  static constexpr std::int32_t SPRITE_COUNT = 27;

  using Token = Stage::Event<>::Token;

  // The live manager, or none.
  [[nodiscard]] static LevelManager* Instance() { return _instance.get(); }

  Stage::Ref<ClearBar> clearBar;
  float layerDelay = 0.2f;     // seconds between layers in the fly-in
  float startDuration = 0.5f;  // seconds each layer's tiles fly
  Stage::Ref<Stage::RawImage> background;
  std::shared_ptr<Stage::TextAsset> textAsset;  // the debug start's level

  Stage::Event<> onLoadData;
  Stage::Event<> onVictory;
  Stage::Event<> onBlockFlyIn;
  Stage::Event<> onPressBlock;
  Stage::Event<> onReady;

  // Level flow.
  void Prepare();
  // Sets the level up (tiles off-screen, types dealt) and raises onLoadData. False, with a
  // log line naming the tile and the rule, for a level that cannot be played; then no event
  // is raised and no tile is taken from the pool.
  bool LoadData(const LevelData& data, std::int32_t difficulty, std::int32_t secDifficulty);
  void LevelStart();
  void ResetValues();
  void ReStart();
  void SetSecondDifficulty(std::int32_t secDifficulty) { _secDifficulty = secDifficulty; }
  [[nodiscard]] std::int32_t SecDifficulty() const { return _secDifficulty; }
  void SecDifficulty(std::int32_t value) { _secDifficulty = value; }
  [[nodiscard]] std::int32_t GetUsedCount() const;
  [[nodiscard]] std::int32_t GetTotalEliminateCount() const { return _totalEliminateCount; }
  void LoadBackground(const std::string& path);

  // Player aids.
  bool Back();
  bool Eliminate();
  void Rearrange();
  void Retry();
  [[nodiscard]] bool HaveCanEliminateBlock();

  // Event binding; each Bind answers the token its UnBind takes (0 when the bar is missing).
  Token BindEliminateEvent(std::function<void(std::int32_t)> callback);
  void UnBindEliminateEvent(Token token);
  Token BindVictoryEvent(std::function<void()> callback) { return onVictory.Add(std::move(callback)); }
  void UnBindVictoryEvent(Token token) { onVictory.Remove(token); }
  Token BindFailedEvent(std::function<void()> callback);
  void UnBindFailedEvent(Token token);
  Token BindBlockFlyInEvent(std::function<void()> callback) { return onBlockFlyIn.Add(std::move(callback)); }
  void UnBindBlockFlyInEvent(Token token) { onBlockFlyIn.Remove(token); }
  Token BindPressBlockEvent(std::function<void()> callback) { return onPressBlock.Add(std::move(callback)); }
  void UnBindPressBlockEvent(Token token) { onPressBlock.Remove(token); }
  Token BindReadyEvent(std::function<void()> callback) { return onReady.Add(std::move(callback)); }
  void UnBindReadyEvent(Token token) { onReady.Remove(token); }
  Token BindBlockChanged(std::function<void()> callback);
  void UnBindBlockChanged(Token token);

  // What tests and tools look at.
  [[nodiscard]] bool IsPrepared() const { return _prepared; }
  [[nodiscard]] std::int32_t Difficulty() const { return _difficulty; }
  [[nodiscard]] std::int32_t EliminateCount() const { return _eliminateCount; }
  [[nodiscard]] std::int32_t MaxLayer() const { return _maxLayer; }
  [[nodiscard]] const std::map<std::int32_t, Stage::Ref<Block>>& BlockDic() const { return _blockDic; }
  [[nodiscard]] const std::vector<Stage::Ref<Block>>& DeckBlocks() const { return _deckBlocks; }
  [[nodiscard]] const std::vector<BlockLayer>& LayerList() const { return _layerList; }
  [[nodiscard]] const TypePool& Pool() const { return _typePool; }
  [[nodiscard]] const BlockSpriteGenerator* SpriteGenerator() const { return _spriteGenerator.get(); }
  [[nodiscard]] const PositionSpawner* Spawner() const { return _positionSpawner ? &*_positionSpawner : nullptr; }
  [[nodiscard]] const hoard::AssetRequestPtr& AtlasRequest() const { return _request; }
  [[nodiscard]] const hoard::AssetRequestPtr& BackgroundRequest() const { return _bgImageRequest; }

  ~LevelManager() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  // Set-up without the event; false when the level cannot be played.
  bool SetUp();
  [[nodiscard]] bool CheckPlayable(const LevelData& data) const;
  bool AddBlock(const BlockData& record);
  BlockLayer& GetLayer(std::int32_t l);
  void InitBlockValues();
  void ReleaseBoard();
  void StartFlyIn();
  Stage::Routine FlyIn();
  Stage::Routine RetryRoutine();
  void CountEliminate(std::int32_t index);
  void DebugStart();
  void RemoveFromDeck(const Block& block);
  // Drops the records of tiles that went back to the pool, their handlers cleared.
  void ForgetReleasedTiles();

  // Aids' helpers.
  [[nodiscard]] std::int32_t GetRandomEliminateType() const;
  bool InsertBlock(std::int32_t type, std::int32_t count);

  inline static Stage::Ref<LevelManager> _instance;

  // A tile given this manager's handlers, with the tokens that take them back.
  struct TileHandlers {
    Stage::Ref<Block> tile;
    Token destroyed = 0;
    Token pressed = 0;
    Token deck = 0;
  };

  std::int32_t _difficulty = 1;
  std::int32_t _secDifficulty = 0;
  LevelData _data;
  std::map<std::int32_t, Stage::Ref<Block>> _blockDic;
  BlockIndex _setUpIndex;  // the tiles by id while a set-up runs
  std::vector<TileHandlers> _tileHandlers;
  std::vector<Stage::Ref<Block>> _deckBlocks;
  std::vector<BlockLayer> _layerList;
  std::int32_t _maxLayer = 0;
  std::optional<PositionSpawner> _positionSpawner;
  std::shared_ptr<BlockSpriteGenerator> _spriteGenerator;
  TypePool _typePool;
  std::int32_t _totalEliminateCount = 0;
  std::int32_t _eliminateCount = 0;
  bool _prepared = false;
  hoard::AssetRequestPtr _request;
  hoard::AssetRequestPtr _bgImageRequest;
  std::map<std::int32_t, std::int32_t> _checkDic;
  Stage::Event<std::int32_t>::Token _counterToken = 0;
  Stage::Ref<ClearBar> _counterBar;  // the bar the group counter listens to
};

}  // namespace Game::Korrow
