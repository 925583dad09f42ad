/*
 * Hands out four fixed offsets in rotation, advancing the index before each read.
 */
#include "game/core/deal/PositionSpawner.h"

#include "stage/random/Random.h"

namespace Game::Korrow {

PositionSpawner::PositionSpawner() { Reset(); }

// The second modulo lifts negative remainders into 0 to 3: -1 becomes 3.
PositionSpawner::PositionSpawner(std::int32_t startIdx) : _startIdx(((startIdx % 4) + 4) % 4) {}

Stage::Vector3 PositionSpawner::GetPosition() {
  _startIdx = (_startIdx + 1) % 4;
  return _positionArr[static_cast<std::size_t>(_startIdx)];
}

void PositionSpawner::Reset() { _startIdx = Stage::Random::Range(0, 4); }

}  // namespace Game::Korrow
