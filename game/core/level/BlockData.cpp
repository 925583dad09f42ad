/*
 * Formats one tile record as a single log line, leaving out the list of tiles it covers.
 */
#include "game/core/level/BlockData.h"

namespace Game::Korrow {

std::string BlockData::ToString() const {
  return "Block Data=>ID:" + std::to_string(id) + ",Position=>(" + std::to_string(p.x) + ", " + std::to_string(p.y) +
         "),Angle=>" + std::to_string(a) + ",Layer=>" + std::to_string(l) + ",Weight=>" + std::to_string(w);
}

}  // namespace Game::Korrow
