#pragma once
// One burst of coins: where they start and land, their scales, and the call for each arrival.
#include <functional>

#include "stage/math/Vector.h"

namespace Game::SimpleEffect::CoinsEffect {

class CoinFlyOnceAnim {
 public:
  using PointCallback = std::function<void(int)>;

  CoinFlyOnceAnim(Stage::Vector3 startPos, Stage::Vector3 targetPos, Stage::Vector3 startScale,
                  Stage::Vector3 targetScale, PointCallback animPointCB)
      : StartPos(startPos),
        TargetPos(targetPos),
        StartScale(startScale),
        TargetScale(targetScale),
        _animPointCallBack(std::move(animPointCB)) {}

  Stage::Vector3 StartPos;
  Stage::Vector3 TargetPos;
  Stage::Vector3 StartScale;
  Stage::Vector3 TargetScale;
  PointCallback _animPointCallBack;
};

}  // namespace Game::SimpleEffect::CoinsEffect
