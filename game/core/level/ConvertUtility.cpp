/*
 * Turns compact layout text into a LevelData, walking layers, then tiles, then the first two
 * elements of each tile. The first fault ends the walk with a message that starts with the JSON
 * path of the faulty node, so the half-filled level is dropped. ReadCoordinate decides what counts
 * as a coordinate.
 */
#include "game/core/level/ConvertUtility.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "stage/reflect/JsonParse.h"

namespace Game::Korrow {
namespace {

using Json = nlohmann::json;

// A coordinate as a whole number: integers as they are, other numbers toward zero.
bool ReadCoordinate(const Json& node, const std::string& where, std::int32_t& out, std::string& error) {
  if (node.is_number_integer()) {
    // The JSON library reports unsigned numbers as integers too. They are compared unsigned first,
    // because a value above the int64 range would turn negative in a signed read and could pass
    // the check.
    if (node.is_number_unsigned() ? node.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                                  : !std::in_range<std::int32_t>(node.get<std::int64_t>())) {
      error = where + ": coordinate out of range";
      return false;
    }
    out = static_cast<std::int32_t>(node.get<std::int64_t>());
    return true;
  }
  if (node.is_number_float()) {
    const double value = std::trunc(node.get<double>());
    // Truncation comes before the range check, so -2.7 gives -2 and 2147483647.5 still fits as
    // 2147483647. The negated form also refuses NaN, and converting an out-of-range double would
    // be undefined.
    if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())) {
      error = where + ": coordinate out of range";
      return false;
    }
    out = static_cast<std::int32_t>(value);
    return true;
  }
  error = where + ": expected a number";
  return false;
}

}  // namespace

Stage::Result<LevelData> ConvertUtility::Convert(std::string_view input) {
  auto document = Stage::ParseJson(input);
  if (!document) return document.failure();
  const Json& root = *document;
  if (!root.is_object()) return Stage::Failure{"/: expected an object"};
  if (!root.contains("l")) return Stage::Failure{"/: missing member \"l\""};
  const Json& layers = root.at("l");
  if (!layers.is_array()) return Stage::Failure{"/l: expected an array"};

  LevelData level;
  std::size_t layer = 0;
  for (const Json& layerNode : layers) {
    const std::string layerPath = "/l/" + std::to_string(layer);
    if (!layerNode.is_object()) return Stage::Failure{layerPath + ": expected an object"};
    if (!layerNode.contains("t")) return Stage::Failure{layerPath + ": missing member \"t\""};
    const Json& tiles = layerNode.at("t");
    if (!tiles.is_array()) return Stage::Failure{layerPath + "/t: expected an array"};
    if (layer > static_cast<std::size_t>(INT32_MAX)) return Stage::Failure{"/l: too many layers"};
    std::size_t i = 0;
    for (const Json& tile : tiles) {
      // The path counts from zero: a bad y in the third tile of the bottom layer is reported at
      // /l/0/t/2/1.
      const std::string tilePath = layerPath + "/t/" + std::to_string(i++);
      if (!tile.is_array()) return Stage::Failure{tilePath + ": expected an array"};
      BlockData block;
      block.l = static_cast<std::int32_t>(layer);
      // Later elements are not coordinates; a missing one leaves 0.
      std::int32_t* coordinates[] = {&block.p.x, &block.p.y};
      std::size_t k = 0;
      for (const Json& element : tile) {
        // Elements after the second are not even type-checked: [3,4,"x"] gives (3,4), and [3]
        // gives (3,0).
        if (k == 2) break;
        if (std::string error; !ReadCoordinate(element, tilePath + "/" + std::to_string(k), *coordinates[k], error))
          return Stage::Failure{error};
        ++k;
      }
      level.b.push_back(std::move(block));
    }
    ++layer;
  }
  return level;
}

}  // namespace Game::Korrow
