#pragma once
// The four sides layers fly in from at the start of a level, taken in turn.
#include <array>
#include <cstdint>

#include "stage/math/Vector.h"

namespace Game::Korrow {

class PositionSpawner {
 public:
  // Starts at a random side.
  PositionSpawner();
  // Starts after side `startIdx` (0 to 3).
  explicit PositionSpawner(std::int32_t startIdx);

  // The next side's offset: left, below, right, above, then left again.
  [[nodiscard]] Stage::Vector3 GetPosition();
  // A new random start.
  void Reset();

  [[nodiscard]] std::int32_t StartIndex() const { return _startIdx; }

 private:
  std::array<Stage::Vector3, 4> _positionArr{Stage::Vector3{-1500, 0, 0}, Stage::Vector3{0, -1500, 0},
                                             Stage::Vector3{1500, 0, 0}, Stage::Vector3{0, 1500, 0}};
  std::int32_t _startIdx = 0;
};

}  // namespace Game::Korrow
