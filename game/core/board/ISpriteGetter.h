#pragma once
// Where a tile gets the picture of its type.
#include <cstdint>
#include <memory>

#include "stage/assets/Sprite.h"

namespace Game::Korrow {

class ISpriteGetter {
 public:
  virtual ~ISpriteGetter() = default;
  // The type's picture, or none.
  [[nodiscard]] virtual std::shared_ptr<Stage::Sprite> GetSprite(std::int32_t type) const = 0;
};

}  // namespace Game::Korrow
