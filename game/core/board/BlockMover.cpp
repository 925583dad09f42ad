#include "game/core/board/BlockMover.h"

#include <utility>

#include "stage/tween/Tweens.h"

namespace Game::Korrow {

bool BlockMover::Start(Stage::Vector3 position, float speedOrDuration, bool speedBased, std::function<void()> done) {
  _moveTween.Kill();
  _moveTween = {};
  // A flight home cut short still lands: the tile is back on the board and must cover its
  // children again, or their weights would stay one short for the rest of the level.
  if (auto landing = std::exchange(_backAction, nullptr)) landing();
  auto* target = transform.get();
  if (!target) return false;
  _moveTween = Stage::Tweens::LocalPosition(*target, position, speedOrDuration).SetEase(Stage::Ease::Linear);
  if (speedBased) _moveTween.SetSpeedBased();
  _moveTween.OnComplete(std::move(done));
  return true;
}

void BlockMover::MoveToBar(Stage::Vector3 position, std::function<void()> moveEnd) {
  _isMoving2Bar = true;
  _moveAction = std::move(moveEnd);
  const bool started = Start(position, moveSpd, true, [this] {
    _isMoving2Bar = false;
    _moveTween = {};
    // Taken out first: the arrival may start the next move.
    auto action = std::move(_moveAction);
    _moveAction = nullptr;
    if (action) action();
  });
  if (!started) _isMoving2Bar = false;
}

void BlockMover::BackToOriginPos(Stage::Vector3 position, std::function<void()> moveEnd) {
  _isMoving2Bar = false;
  const bool started = Start(position, moveSpd, true, [this] {
    _moveTween = {};
    if (auto landing = std::exchange(_backAction, nullptr)) landing();
  });
  if (started)
    _backAction = std::move(moveEnd);
  else if (moveEnd)
    moveEnd();
}

void BlockMover::Rearrange(Stage::Vector3 position, std::function<void()> moveEnd) {
  if (_isMoving2Bar) {
    MoveToBar(position, std::move(_moveAction));
    return;
  }
  Start(position, rearrangeDur, false, [this, moveEnd = std::move(moveEnd)] {
    _moveTween = {};
    if (moveEnd) moveEnd();
  });
}

void BlockMover::MoveTo(Stage::Vector3 position, float duration, std::function<void()> moveEnd) {
  Start(position, duration, false, [this, moveEnd = std::move(moveEnd)] {
    _moveTween = {};
    if (moveEnd) moveEnd();
  });
}

void BlockMover::SetPosition(Stage::Vector3 position) {
  if (auto* target = transform.get()) target->setLocalPosition(position);
}

void BlockMover::Reset() {
  _isMoving2Bar = false;
  _moveTween.Kill();
  _moveTween = {};
  _moveAction = nullptr;
  _backAction = nullptr;
}

}  // namespace Game::Korrow
