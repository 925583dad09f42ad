#pragma once
// A tile on the board: the type it shows, how many tiles still cover it, whether it is on
// the board and whether it takes taps. A tile is free when nothing covers it (weight 0);
// leaving for the bar uncovers its children by one, coming back covers them again.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/optimizer/SuperBehaviour.h"
#include "game/core/board/BlockGraphic.h"
#include "game/core/board/BlockIndex.h"
#include "game/core/board/BlockMover.h"
#include "game/core/board/ISpriteGetter.h"
#include "game/core/level/BlockData.h"
#include "stage/core/Event.h"
#include "stage/ui/PointerEvents.h"

namespace Game::Korrow {

class Block : public Framework::OptimizerExt::SuperBehaviour,
              public Stage::PointerClickReceiver,
              public Stage::PointerEnterReceiver,
              public Stage::PointerExitReceiver {
 public:
  static constexpr const char* kTypeName = "Block";
  static void Reflect(Stage::TypeBuilder<Block>& t);

  using ClickAction = std::function<void(Block&)>;

  std::int32_t type = 0;
  // Raised when the tile is eliminated, before it shrinks.
  Stage::Event<Block&> OnDestroy;
  // False when it leaves the board for the bar, true when it is sent back.
  Stage::Event<Block&, bool> OnDeck;
  // A press begins on a free tile that takes taps.
  Stage::Event<> OnPress;
  BlockGraphic graphic;
  BlockMover blockMover;

  // Joins the layer `root` with its record; `clickAction` gets valid taps.
  void Initialize(Stage::RectTransform& root, const BlockData& data, ClickAction clickAction);
  // Finds the tiles it covers by id; an id without a tile is logged and skipped (false).
  bool InitChildren(const BlockIndex& blockDic);

  void SetSpriteGetter(std::weak_ptr<const ISpriteGetter> getter) { _spriteGetter = std::move(getter); }
  void SetType(std::int32_t blockType);
  void RefreshSprite();
  // Free tint (true) or covered tint; covered also loses the highlight.
  void SetActive(bool active);
  void SetInteractable(bool flag) { _interactable = flag; }
  [[nodiscard]] bool IsInteractable() const { return _interactable; }
  [[nodiscard]] bool IsTopObj() const { return _weight == 0; }
  void IncreaseWeight() { ++_weight; }
  void ReduceWeight() { --_weight; }
  void DoChildren(const std::function<void(Block&)>& action);

  void MoveToBar(Stage::Vector3 position, std::function<void()> moveEnd);
  void BackToOriginPos();
  void Rearrange(Stage::Vector3 position, std::function<void()> moveEnd = {});
  void MoveTo(Stage::Vector3 position, float duration, std::function<void()> moveEnd = {});
  void SetPos(Stage::Vector3 position) { blockMover.SetPosition(position); }
  [[nodiscard]] bool IsMoving() const { return blockMover.IsMoving2Bar(); }
  void SetBarDisplay() { graphic.NormalScale(); }
  void SetRendererQueue(std::shared_ptr<Stage::Material> mat) { graphic.SetRenderQueue(std::move(mat)); }
  // Eliminated: raises OnDestroy, shrinks, and goes back to the pool once it has shrunk.
  void Disappear();
  // Back to the pool with no handlers left.
  void Release();

  [[nodiscard]] std::int32_t ID() const { return _data.id; }
  [[nodiscard]] const BlockData& Data() const { return _data; }
  [[nodiscard]] Stage::Vector3 OriginPos() const { return _originPos; }
  [[nodiscard]] bool IsOnDeck() const { return _isOnDeck; }
  [[nodiscard]] std::int32_t Weight() const { return _weight; }
  [[nodiscard]] Stage::RectTransform* Root() const { return _root.get(); }
  [[nodiscard]] const std::vector<Stage::Ref<Block>>& Children() const { return _children; }
  // Idle in the pool (set by the pool).
  [[nodiscard]] bool IsPooled() const { return _pooled; }
  void SetPooled(bool pooled) { _pooled = pooled; }

  void OnPointerClick(Stage::PointerEventData& event) override;
  void OnPointerEnter(Stage::PointerEventData& event) override;
  void OnPointerExit(Stage::PointerEventData& event) override;

 private:
  void Init();
  [[nodiscard]] bool TakesTaps() const { return _weight == 0 && _interactable; }

  BlockData _data;
  Stage::Ref<Stage::RectTransform> _root;
  Stage::Vector3 _originPos;
  std::int32_t _weight = 0;
  bool _interactable = true;
  ClickAction _clickAction;
  bool _isOnDeck = false;
  bool _pooled = false;
  std::vector<Stage::Ref<Block>> _children;
  std::weak_ptr<const ISpriteGetter> _spriteGetter;
};

}  // namespace Game::Korrow
