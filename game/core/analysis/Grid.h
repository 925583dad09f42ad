#pragma once
// A placement guide for the designer: the cell size tiles snap to while they are moved.
#include "stage/core/Behaviour.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::Korrow {

class Grid : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Grid";
  static void Reflect(Stage::TypeBuilder<Grid>& t);

  Stage::Vector3 cellSize{100, 100, 1};
};

}  // namespace Game::Korrow
