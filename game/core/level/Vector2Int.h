#pragma once
// A two-integer vector; level files store tile positions in whole units as {"x":…,"y":…}.
#include <cstdint>

#include "stage/reflect/TypeRegistry.h"

namespace Game::Korrow {

struct Vector2Int {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const Vector2Int&) const = default;
  static void Reflect(Stage::StructBuilder<Vector2Int>& s) { s.Field("x", &Vector2Int::x).Field("y", &Vector2Int::y); }
};

}  // namespace Game::Korrow
