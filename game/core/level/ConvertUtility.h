#pragma once
// The compact layout text of early level drafts, {"l":[{"t":[[x,y],…]},…]}, bottom layer
// first, turned into a level to be finished in the authoring tool (no ids or coverage yet).
#include <string>
#include <string_view>

#include "game/core/level/LevelData.h"
#include "stage/object/Result.h"

namespace Game::Korrow {

class ConvertUtility {
 public:
  // The level, or why the text is not a compact layout; never a partial level.
  [[nodiscard]] static Stage::Result<LevelData> Convert(std::string_view input);
};

}  // namespace Game::Korrow
