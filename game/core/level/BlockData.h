#pragma once
// One tile of a level file: where it lies, which lower tiles it covers, how many cover it.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/level/Vector2Int.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::Korrow {

struct BlockData {
  std::int32_t id = 0;
  std::vector<std::int32_t> c;  // ids of the lower tiles this one covers
  Vector2Int p;                 // centre in the layer's local space
  std::int32_t a = 0;           // rotation about the viewing axis, whole degrees
  std::int32_t l = 0;           // layer, 0 at the bottom
  std::int32_t w = 0;           // number of higher tiles covering this one

  [[nodiscard]] std::vector<std::int32_t>& Children() { return c; }
  [[nodiscard]] const std::vector<std::int32_t>& Children() const { return c; }
  [[nodiscard]] Vector2Int Position() const { return p; }
  void Position(Vector2Int value) { p = value; }
  [[nodiscard]] std::int32_t Angle() const { return a; }
  void Angle(std::int32_t value) { a = value; }
  [[nodiscard]] std::int32_t Layer() const { return l; }
  void Layer(std::int32_t value) { l = value; }
  [[nodiscard]] std::int32_t Weight() const { return w; }
  void Weight(std::int32_t value) { w = value; }

  // One line for logs.
  [[nodiscard]] std::string ToString() const;

  bool operator==(const BlockData&) const = default;

  // The order here is the order members are written in.
  static void Reflect(Stage::StructBuilder<BlockData>& s) {
    s.Field("id", &BlockData::id)
        .Field("c", &BlockData::c)
        .Field("p", &BlockData::p)
        .Field("a", &BlockData::a)
        .Field("l", &BlockData::l)
        .Field("w", &BlockData::w);
  }
};

}  // namespace Game::Korrow
