/*
 * Turns level records into layers of pooled tiles and runs a round on them. Prepare has to come
 * first: it makes the position spawner, the picture source and the group counter on the bar.
 * LoadData then checks and copies the level, SetUp builds the tiles, links children, places the
 * layers and deals types, and LevelStart flies the layers in. The copy in _data lets ReStart build
 * the same level again after ResetValues has emptied the board. During play the tiles' own events
 * keep _blockDic, _deckBlocks and the layers in step.
 */
#include "game/core/manager/LevelManager.h"

#include <algorithm>
#include <utility>

#include "assets/names/R.h"
#include "assets/service/Assets.h"
#include "game/core/board/BlockPool.h"
#include "game/core/deal/TypeDeal.h"
#include "game/core/level/LevelCheck.h"
#include "stage/assets/DataAsset.h"
#include "stage/assets/Texture2D.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "ui/atlas/AtlasData.h"

namespace Game::Korrow {

void LevelManager::Reflect(Stage::TypeBuilder<LevelManager>& t) {
  t.Base<Framework::OptimizerExt::SuperBehaviour>()
      .Field("clearBar", &LevelManager::clearBar)
      .Field("layerDelay", &LevelManager::layerDelay)
      .Field("startDuration", &LevelManager::startDuration)
      .Field("background", &LevelManager::background)
      .Field("textAsset", &LevelManager::textAsset)
      .Method("Prepare", &LevelManager::Prepare)
      .Method("LevelStart", &LevelManager::LevelStart)
      .Method("ResetValues", &LevelManager::ResetValues)
      .Method("ReStart", &LevelManager::ReStart)
      .Method("Rearrange", &LevelManager::Rearrange)
      .Method("Retry", &LevelManager::Retry)
      .Method("DebugStart", &LevelManager::DebugStart)
      .Routine("RetryRoutine", &LevelManager::RetryRoutine);
}

// The tiles' handlers point at this manager itself rather than through a handle (a handle in
// each of them would cost a heap block and a shared count per handler and tile): they are
// taken back here, before the memory goes, from every tile still holding them.
LevelManager::~LevelManager() {
  for (const TileHandlers& entry : _tileHandlers)
    if (Block* tile = entry.tile.get()) {
      tile->OnDestroy.Remove(entry.destroyed);
      tile->OnPress.Remove(entry.pressed);
      tile->OnDeck.Remove(entry.deck);
    }
}

// The manager that woke last is the one Instance() answers.
void LevelManager::Awake() { _instance = *this; }

void LevelManager::OnDestroy() {
  if (_request) hoard::Assets::UnloadAsset(_request);
  if (_bgImageRequest) hoard::Assets::UnloadAsset(_bgImageRequest);
  _request.reset();
  _bgImageRequest.reset();
  // The token belongs to the bar it was taken from, which _counterBar remembers; the public
  // clearBar may have been changed since.
  if (ClearBar* bar = _counterBar.get()) bar->eliminateAction.Remove(_counterToken);
  _counterBar.reset();
  onVictory.Clear();
  // A newer manager may already have taken the place in Awake, and its entry must stay.
  if (_instance.get() == this) _instance.reset();
}

void LevelManager::Prepare() {
  // A second run would add another counter to the bar, and each group would then count twice.
  if (_prepared) return;
  ClearBar* bar = clearBar.get();
  if (!bar) {
    Stage::Log::Error("LevelManager: no clear bar; the level manager cannot be prepared");
    return;
  }
  _positionSpawner.emplace();
  bar->Initialize({100, 100});
  _counterToken = bar->eliminateAction.Add([ref = Stage::Ref<LevelManager>(this)](std::int32_t index) {
    if (LevelManager* self = ref.get()) self->CountEliminate(index);
  });
  _counterBar = *bar;
  _spriteGenerator = std::make_shared<BlockSpriteGenerator>(SPRITE_COUNT);

  const std::string path = hoard::R::GetBlock(BLOCK_ATLAS);
  _request = hoard::Assets::LoadAsset(path, Stage::AssetType::Of<Stage::DataAsset>());
  if (!_request || _request->hasError()) {
    Stage::Log::Error("LevelManager: the tile pictures " + path +
                      " did not load: " + (_request ? _request->error() : std::string("no request")));
  } else if (auto atlas =
                 Framework::UI::Atlas::AtlasData::Of(std::dynamic_pointer_cast<Stage::DataAsset>(_request->asset))) {
    _spriteGenerator->SetAtlasData(std::move(atlas));
  } else {
    Stage::Log::Error("LevelManager: " + path + " is not an AtlasData asset");
  }
  // Reached even when the pictures did not load: that is logged, while a missing bar ends
  // preparation above.
  _prepared = true;
}

// Goes through all problems instead of stopping at the first, so the log names each one; warnings
// leave the answer true.
bool LevelManager::CheckPlayable(const LevelData& data) const {
  bool playable = true;
  for (const LevelProblem& problem : CheckLevel(data)) {
    switch (problem.rule) {
      // Set-up looks tiles up by id, builds layers in order and deals the top two layers apart:
      // a level breaking these cannot be set up.
      case LevelRule::UniqueIds:
      case LevelRule::ChildrenBelow:
      case LevelRule::LayersInOrder:
      case LevelRule::TwoLayers:
        Stage::Log::Error("LevelManager: the level cannot be set up: " + problem.Describe());
        playable = false;
        break;
      // Playable, though maybe not to the end.
      case LevelRule::WeightsMatch:
      case LevelRule::MultipleOfThree: Stage::Log::Warning("LevelManager: " + problem.Describe()); break;
    }
  }
  return playable;
}

bool LevelManager::LoadData(const LevelData& data, std::int32_t difficulty, std::int32_t secDifficulty) {
  if (!_prepared) {
    Stage::Log::Error("LevelManager: LoadData before Prepare");
    return false;
  }
  if (!CheckPlayable(data)) return false;
  // Copied after the check, so a refused level leaves the earlier one in place for ReStart.
  _data = data;
  // 27 pictures: labels from 27 on would show nothing, and fewer than one type deals nothing.
  _difficulty = UsableDifficulty(difficulty);
  _secDifficulty = secDifficulty;
  if (!SetUp()) return false;
  onLoadData.Invoke();
  return true;
}

bool LevelManager::SetUp() {
  // One group is three tiles. The division rounds down: 31 tiles, which only cause a warning,
  // count as 10 groups.
  _totalEliminateCount = _eliminateCount = static_cast<std::int32_t>(_data.b.size() / 3);
  _blockDic.clear();
  _deckBlocks.clear();
  _setUpIndex.Reset(_data.b);
  // Entries of earlier tiles may still be in the list, so the room for this level is added to its
  // present size.
  _tileHandlers.reserve(_tileHandlers.size() + _data.b.size());
  for (const BlockData& record : _data.b) {
    if (!AddBlock(record)) {
      Stage::Log::Error("LevelManager: no tile for " + record.ToString() + "; set-up stopped");
      _setUpIndex.Clear();
      ReleaseBoard();
      for (auto& layer : _layerList) layer.Reset();
      return false;
    }
  }
  // Children are linked in a second pass, when every tile is in the index, so the linking does not
  // depend on the order of the records.
  for (const auto& [id, ref] : _blockDic)
    if (Block* block = ref.get()) block->InitChildren(_setUpIndex);
  _setUpIndex.Clear();
  for (auto& layer : _layerList) layer.Init(_positionSpawner->GetPosition());
  InitBlockValues();
  return true;
}

// False when the pool gives no tile or the layer has no transform; SetUp then clears the board. On
// success the tile is in its layer, _blockDic, the set-up index and the deck list, and its
// handlers report later changes.
bool LevelManager::AddBlock(const BlockData& record) {
  Block* block = BlockPool::Instance().GetBlock();
  if (!block) return false;
  block->SetSpriteGetter(_spriteGenerator);
  const std::int32_t l = record.l;
  BlockLayer& layer = GetLayer(l);
  layer.AddBlock(*block);
  Stage::RectTransform* root = layer.Transform();
  if (!root) return false;
  // The handle to the bar is copied here, so changing clearBar later does not reach tiles already
  // built.
  block->Initialize(*root, record, [ref = clearBar](Block& tile) {
    if (ClearBar* bar = ref.get()) bar->Insert(tile);
  });
  // Ids mostly come in ascending order: the end is the place to insert.
  const auto entry = _blockDic.insert_or_assign(_blockDic.end(), record.id, Stage::Ref<Block>(*block));
  _setUpIndex.Add(entry->second);
  // Each handler does nothing once the manager is destroyed, as through a handle.
  TileHandlers& handlers = _tileHandlers.emplace_back(TileHandlers{.tile = *block});
  handlers.destroyed = block->OnDestroy.Add([self = this](Block& tile) {
    if (self->IsAlive()) self->_blockDic.erase(tile.ID());
  });
  handlers.pressed = block->OnPress.Add([self = this] {
    if (self->IsAlive()) self->onPressBlock.Invoke();
  });
  // Listed directly, because the deck handler that does this later is not attached yet.
  _deckBlocks.emplace_back(*block);
  // Keeps the layer's number instead of a reference, since _layerList may move its elements when
  // it grows. Leaving the deck takes the tile out of both its layer and the deck list, and coming
  // back puts it in both.
  handlers.deck = block->OnDeck.Add([self = this, l](Block& tile, bool onDeck) {
    if (!self->IsAlive() || l >= static_cast<std::int32_t>(self->_layerList.size())) return;
    BlockLayer& own = self->_layerList[static_cast<std::size_t>(l)];
    if (onDeck) {
      own.AddBlock(tile);
      self->_deckBlocks.emplace_back(tile);
    } else {
      own.RemoveBlock(tile);
      self->RemoveFromDeck(tile);
    }
  });
  return true;
}

// Compares by address and does nothing when the tile is not listed.
void LevelManager::RemoveFromDeck(const Block& block) {
  const auto it =
      std::find_if(_deckBlocks.begin(), _deckBlocks.end(), [&](const auto& b) { return b.get() == &block; });
  if (it != _deckBlocks.end()) _deckBlocks.erase(it);
}

// Gives layer l, creating it on first use; layers of earlier levels are used again. l must not be
// negative or skip a number, which CheckPlayable has made sure of. The reference holds until the
// next layer is created.
BlockLayer& LevelManager::GetLayer(std::int32_t l) {
  _maxLayer = std::max(_maxLayer, l);
  const auto index = static_cast<std::size_t>(l);
  if (index < _layerList.size()) return _layerList[index];
  // Layers come in ascending order, so the new one is always the next.
  auto& object = Stage::SceneObject::Create("layer_" + std::to_string(l), *SelfTransform());
  auto& rect = object.AddComponent<Stage::RectTransform>();
  // Anchors in opposite corners with zero offsets stretch the layer over its whole parent.
  rect.setAnchorMin({0, 0});
  rect.setAnchorMax({1, 1});
  rect.setOffsetMin({0, 0});
  rect.setOffsetMax({0, 0});
  rect.setLocalScale(Stage::Vector3::one());
  rect.SetSiblingIndex(l);
  _layerList.emplace_back(rect);
  return _layerList.back();
}

void LevelManager::InitBlockValues() {
  std::vector<std::int32_t> sizes;
  // The list can hold more layers than this level uses, so _maxLayer sets the end: with five
  // layers kept and _maxLayer 2, three sizes are dealt.
  for (std::int32_t i = 0; i <= _maxLayer && i < static_cast<std::int32_t>(_layerList.size()); ++i)
    sizes.push_back(_layerList[static_cast<std::size_t>(i)].GetBlockCount());
  _typePool = TypePool{};
  const DealResult deal = DealLayers(_typePool, sizes, _difficulty, _secDifficulty, DealKind::PlayTime);
  if (!deal.error.empty()) {
    Stage::Log::Error("LevelManager: " + deal.error);
    return;
  }
  // The labels come back in the order of sizes, one list per layer.
  for (std::size_t i = 0; i < deal.labels.size(); ++i) _layerList[i].SetBlockType(deal.labels[i]);
}

void LevelManager::LevelStart() { StartFlyIn(); }

void LevelManager::StartFlyIn() { StartRoutine(FlyIn()); }

// Starts the layers one after another without waiting for each to land. With three layers and the
// default delay they start at 0, 0.2 and 0.4 seconds, and onReady follows at about 1.1 (three
// delays and the closing 0.5). Empty layers kept from a taller level take their turn too.
Stage::Routine LevelManager::FlyIn() {
  const Stage::WaitForSeconds wait{static_cast<double>(layerDelay)};
  const std::size_t count = _layerList.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The count was taken before the waits, so the place is checked again after each of them.
    if (i < _layerList.size())
      _layerList[i].MoveTo({}, startDuration, [](Block& tile) {
        // Covered again once the tile above is in place; a child already in the bar keeps its look.
        tile.DoChildren([](Block& child) {
          if (child.IsOnDeck()) child.SetActive(child.IsTopObj());
        });
      });
    co_await wait;
    onBlockFlyIn.Invoke();
  }
  co_await Stage::WaitForSeconds{0.5};
  onReady.Invoke();
}

// Raises onVictory at exactly zero: nine tiles make three groups, and the third one wins. A
// further group would take the count below zero and raise nothing.
void LevelManager::CountEliminate(std::int32_t) {
  if (--_eliminateCount == 0) onVictory.Invoke();
}

void LevelManager::ReleaseBoard() {
  // The tiles' destroyed handlers erase from _blockDic, so the loop walks a map of its own that
  // they cannot change.
  const auto tiles = std::exchange(_blockDic, {});
  for (const auto& [id, ref] : tiles)
    if (Block* block = ref.get()) block->Release();
  _deckBlocks.clear();
  // Has to follow the releases, because being back in the pool is what marks an entry for
  // dropping.
  ForgetReleasedTiles();
}

void LevelManager::ForgetReleasedTiles() {
  // Eliminated tiles still shrinking keep their handlers until they are released.
  std::erase_if(_tileHandlers, [](const TileHandlers& entry) {
    const Block* tile = entry.tile.get();
    return !tile || tile->IsPooled();
  });
}

// Empties the bar and the board but keeps the layer objects, _data and the difficulties, which
// ReStart builds on. _maxLayer must go back to 0 because GetLayer can only raise it.
void LevelManager::ResetValues() {
  if (ClearBar* bar = clearBar.get()) bar->Reset();
  _maxLayer = 0;
  for (auto& layer : _layerList) layer.Reset();
  ReleaseBoard();
  if (_positionSpawner) _positionSpawner->Reset();
}

// Sets the stored level up again with newly dealt types; unlike LoadData it neither repeats the
// check nor raises onLoadData.
void LevelManager::ReStart() {
  if (!_prepared) {
    Stage::Log::Error("LevelManager: ReStart before Prepare");
    return;
  }
  ResetValues();
  if (!SetUp()) return;
  StartFlyIn();
}

std::int32_t LevelManager::GetUsedCount() const {
  const ClearBar* bar = clearBar.get();
  return bar ? bar->GetUsedCount() : 0;
}

void LevelManager::LoadBackground(const std::string& path) {
  if (_bgImageRequest) hoard::Assets::UnloadAsset(_bgImageRequest);
  _bgImageRequest = hoard::Assets::LoadAsset(hoard::R::GetPng(path), Stage::AssetType::Of<Stage::Texture2D>());
  if (!_bgImageRequest) return;
  // Holds the image by handle and not the manager, so a picture arriving after the image is gone
  // is ignored. An asset that is not a texture leaves the image with none.
  auto show = [ref = background](hoard::AssetRequest& request) {
    if (Stage::RawImage* bg = ref.get()) bg->texture = std::dynamic_pointer_cast<Stage::Texture2D>(request.asset);
  };
  if (_bgImageRequest->isDone())
    show(*_bgImageRequest);
  else
    _bgImageRequest->AddCompleted(show);
}

// The token counts for the bar clearBar names now, and unbinding looks the bar up again, so the
// field must still name the same one. The failed and changed pairs work alike.
LevelManager::Token LevelManager::BindEliminateEvent(std::function<void(std::int32_t)> callback) {
  ClearBar* bar = clearBar.get();
  return bar ? bar->eliminateAction.Add(std::move(callback)) : 0;
}
void LevelManager::UnBindEliminateEvent(Token token) {
  if (ClearBar* bar = clearBar.get()) bar->eliminateAction.Remove(token);
}
LevelManager::Token LevelManager::BindFailedEvent(std::function<void()> callback) {
  ClearBar* bar = clearBar.get();
  return bar ? bar->failedAction.Add(std::move(callback)) : 0;
}
void LevelManager::UnBindFailedEvent(Token token) {
  if (ClearBar* bar = clearBar.get()) bar->failedAction.Remove(token);
}
LevelManager::Token LevelManager::BindBlockChanged(std::function<void()> callback) {
  ClearBar* bar = clearBar.get();
  return bar ? bar->blockChangedAction.Add(std::move(callback)) : 0;
}
void LevelManager::UnBindBlockChanged(Token token) {
  if (ClearBar* bar = clearBar.get()) bar->blockChangedAction.Remove(token);
}

void LevelManager::DebugStart() {
  // On a repeated start Prepare returns at once, so the old board has to be cleared here.
  if (_prepared) ResetValues();
  Prepare();
  if (!textAsset) {
    Stage::Log::Error("LevelManager: no level to start");
    return;
  }
  auto data = LevelData::LoadFromJson(textAsset->text());
  if (!data) {
    Stage::Log::Error("LevelManager: " + textAsset->name() + ": " + data.error());
    return;
  }
  // Plays with the stored difficulties, 1 and 0 unless set before. If Prepare failed above,
  // LoadData refuses and nothing flies in.
  if (LoadData(*data, _difficulty, _secDifficulty)) StartFlyIn();
}

}  // namespace Game::Korrow
