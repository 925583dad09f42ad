#pragma once
// The compact layout text of early level drafts, {"l":[{"t":[[x,y],…]},…]}, bottom layer
// first, turned into a level to be finished in the authoring tool (no ids or coverage yet).
#include <optional>
#include <string>
#include <string_view>

#include "game/core/level/LevelData.h"

namespace Game::Korrow {

class ConvertUtility {
 public:
  // None with `error` set when the text is not a compact layout; never a partial level.
  [[nodiscard]] static std::optional<LevelData> Convert(std::string_view input, std::string& error);
};

}  // namespace Game::Korrow
