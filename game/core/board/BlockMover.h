#pragma once
// A tile's movements, all linear tweens of its local position: flights to and from the clear
// bar at a speed, slides between bar slots and fly-ins over a duration. Starting a move
// ends the one running without completing it.
#include <functional>

#include "stage/core/RectTransform.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/tween/Tween.h"

namespace Game::Korrow {

struct BlockMover {
  Stage::Ref<Stage::RectTransform> transform;  // what is moved
  float moveSpd = 1000;                        // units per second, to and from the bar
  float rearrangeDur = 0.2f;                   // seconds of a slide to another slot

  // Flies to a bar slot; `moveEnd` runs on arrival.
  void MoveToBar(Stage::Vector3 position, std::function<void()> moveEnd);
  // Flies back to the board; a flight to the bar under way is given up (its arrival never runs).
  // The tile counts as home once any other move replaces this one: `moveEnd` then runs at once.
  void BackToOriginPos(Stage::Vector3 position, std::function<void()> moveEnd);
  // A slide to another slot; a flight to the bar under way is redirected and still arrives.
  void Rearrange(Stage::Vector3 position, std::function<void()> moveEnd = {});
  void MoveTo(Stage::Vector3 position, float duration, std::function<void()> moveEnd = {});
  void SetPosition(Stage::Vector3 position);
  void Reset();

  [[nodiscard]] bool IsMoving2Bar() const { return _isMoving2Bar; }
  [[nodiscard]] bool HasMove() const { return _moveTween.IsActive(); }

  static void Reflect(Stage::StructBuilder<BlockMover>& s) {
    s.Field("transform", &BlockMover::transform)
        .Field("moveSpd", &BlockMover::moveSpd)
        .Field("rearrangeDur", &BlockMover::rearrangeDur);
  }

 private:
  // A linear move, at moveSpd units per second or over `duration` seconds; false without a transform.
  bool Start(Stage::Vector3 position, float speedOrDuration, bool speedBased, std::function<void()> done);

  bool _isMoving2Bar = false;
  Stage::Tween _moveTween;
  std::function<void()> _moveAction;
  std::function<void()> _backAction;  // the landing of a flight home still under way
};

}  // namespace Game::Korrow
