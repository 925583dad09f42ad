/*
 * Carries a tile from set-up through play and back to the pool. Initialize resets what an earlier
 * use left behind, and InitChildren then links the covered tiles, so it has to come second.
 * Movement is handed to blockMover and looks to graphic, while the code here keeps the children's
 * weights in step with where the tile is. Release ends the cycle, and a reused tile needs
 * Initialize again.
 */
#include "game/core/board/Block.h"

#include <string>

#include "game/core/board/BlockPool.h"
#include "stage/log/Log.h"
#include "stage/math/Quaternion.h"

namespace Game::Korrow {

void Block::Reflect(Stage::TypeBuilder<Block>& t) {
  t.Base<Framework::OptimizerExt::SuperBehaviour>()
      .Field("type", &Block::type)
      .Field("graphic", &Block::graphic)
      .Field("blockMover", &Block::blockMover);
}

void Block::Initialize(Stage::RectTransform& root, const BlockData& data, ClickAction clickAction) {
  if (_root.get() != &root) _root = root;
  _data = data;
  _clickAction = std::move(clickAction);
  Init();
}

void Block::Init() {
  Stage::Transform& self = transform();
  self.SetParent(_root.get(), false);
  // The tile waits at the layer's origin; _originPos only records its place, and SetPos or MoveTo
  // brings it there later.
  self.setLocalPosition(Stage::Vector3::zero());
  self.setLocalScale(Stage::Vector3::one());
  _originPos = {static_cast<float>(_data.p.x), static_cast<float>(_data.p.y), 0};
  // Most tiles are not turned: they skip the trigonometry (a zero angle is the identity), and
  // one upright already is left as it is.
  if (_data.a != 0)
    self.setLocalRotation(Stage::Quaternion::Euler({0, 0, static_cast<float>(_data.a)}));
  else if (self.localRotation() != Stage::Quaternion::identity())
    self.setLocalRotation(Stage::Quaternion::identity());
  // Taken from the record, not counted from the links: with w = 2, two covering tiles must leave
  // before the tile is free.
  _weight = _data.w;
  _interactable = true;
  _isOnDeck = true;
  _children.clear();
}

// Appends to the list Init emptied; a second call without Init would link each child twice and
// change its weight by two per move.
bool Block::InitChildren(const BlockIndex& blockDic) {
  bool complete = true;
  _children.reserve(_data.c.size());
  for (const std::int32_t id : _data.c) {
    const Stage::Ref<Block>* child = blockDic.Find(id);
    if (!child || !*child) {
      Stage::Log::Error("Block " + std::to_string(_data.id) + ": child id " + std::to_string(id) + " names no tile");
      complete = false;
      continue;
    }
    _children.push_back(*child);
  }
  return complete;
}

void Block::SetType(std::int32_t blockType) {
  type = blockType;
  RefreshSprite();
}

void Block::RefreshSprite() {
  // The getter is held weakly, so once its owner has dropped it the tile shows no sprite.
  const auto getter = _spriteGetter.lock();
  graphic.SetSprite(getter ? getter->GetSprite(type) : nullptr);
}

void Block::SetActive(bool active) {
  graphic.SetActive(active);
  if (!active) graphic.SetTop(false);
}

void Block::DoChildren(const std::function<void(Block&)>& action) {
  // A copy: the action may change what this tile covers.
  const auto children = _children;
  for (const auto& child : children)
    if (Block* c = child.get()) action(*c);
}

void Block::MoveToBar(Stage::Vector3 position, std::function<void()> moveEnd) {
  blockMover.MoveToBar(position, std::move(moveEnd));
  // Must follow the mover call: a flight home cut short lands inside it and turns _interactable
  // back on.
  _interactable = false;
  _isOnDeck = false;
  OnDeck.Invoke(*this, false);
  graphic.SetTrail(true);
  DoChildren([](Block& child) {
    child.ReduceWeight();
    // A child going from weight 2 to 1 stays dark, from 1 to 0 it lights up; one already off the
    // board keeps its look.
    if (child.IsOnDeck()) child.SetActive(child.IsTopObj());
  });
  // Pointer exits are ignored from here on, so the press scale has to be undone now.
  SetBarDisplay();
}

// The tile counts as on deck at once, but takes no taps and leaves its children's weights alone
// until it lands.
void Block::BackToOriginPos() {
  _isOnDeck = true;
  OnDeck.Invoke(*this, true);
  graphic.SetTrail(false);
  blockMover.BackToOriginPos(_originPos, [ref = Stage::Ref<Block>(this)] {
    Block* self = ref.get();
    // The tile may have been destroyed during the flight.
    if (!self) return;
    self->_interactable = true;
    self->graphic.SetTop(false);
    self->SetActive(self->_weight == 0);
    self->DoChildren([](Block& child) {
      child.IncreaseWeight();
      if (child.IsOnDeck()) child.SetActive(child.IsTopObj());
    });
  });
}

void Block::Rearrange(Stage::Vector3 position, std::function<void()> moveEnd) {
  blockMover.Rearrange(position, std::move(moveEnd));
}

void Block::MoveTo(Stage::Vector3 position, float duration, std::function<void()> moveEnd) {
  blockMover.MoveTo(position, duration, std::move(moveEnd));
}

void Block::Disappear() {
  OnDestroy.Invoke(*this);
  // Eliminated tiles are listed nowhere once they vanish, so they go back to the pool here,
  // after the shrink, ready for the next level.
  graphic.Disappear([ref = Stage::Ref<Block>(this)] {
    if (Block* self = ref.get()) self->Release();
  });
}

// Drops pending move callbacks without running them. Recycle comes last, because from then on the
// pool may hand the tile out again.
void Block::Release() {
  OnDeck.Clear();
  OnPress.Clear();
  OnDestroy.Clear();
  _children.clear();  // an idle tile covers nothing
  graphic.Reset();
  blockMover.Reset();
  _clickAction = nullptr;
  BlockPool::Instance().Recycle(*this);
}

void Block::OnPointerClick(Stage::PointerEventData&) {
  if (!TakesTaps()) return;
  if (_clickAction) _clickAction(*this);
}

void Block::OnPointerEnter(Stage::PointerEventData&) {
  if (!TakesTaps()) return;
  graphic.PressScale();
  graphic.SetTop(true);
  OnPress.Invoke();
}

void Block::OnPointerExit(Stage::PointerEventData&) {
  if (!TakesTaps()) return;
  graphic.NormalScale();
  graphic.SetTop(false);
}

}  // namespace Game::Korrow
