#include "game/core/level/ConvertUtility.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace Game::Korrow {
namespace {

using Json = nlohmann::json;

// A coordinate as a whole number: integers as they are, other numbers toward zero.
bool ReadCoordinate(const Json& node, const std::string& where, std::int32_t& out, std::string& error) {
  if (node.is_number_integer()) {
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

std::optional<LevelData> ConvertUtility::Convert(std::string_view input, std::string& error) {
  Json root;
  try {
    root = Json::parse(input);
  } catch (const Json::exception& e) {  // parse errors and numbers beyond a double
    error = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
  if (!root.is_object()) return error = "/: expected an object", std::nullopt;
  if (!root.contains("l")) return error = "/: missing member \"l\"", std::nullopt;
  const Json& layers = root.at("l");
  if (!layers.is_array()) return error = "/l: expected an array", std::nullopt;

  LevelData level;
  std::size_t layer = 0;
  for (const Json& layerNode : layers) {
    const std::string layerPath = "/l/" + std::to_string(layer);
    if (!layerNode.is_object()) return error = layerPath + ": expected an object", std::nullopt;
    if (!layerNode.contains("t")) return error = layerPath + ": missing member \"t\"", std::nullopt;
    const Json& tiles = layerNode.at("t");
    if (!tiles.is_array()) return error = layerPath + "/t: expected an array", std::nullopt;
    if (layer > static_cast<std::size_t>(INT32_MAX)) return error = "/l: too many layers", std::nullopt;
    std::size_t i = 0;
    for (const Json& tile : tiles) {
      const std::string tilePath = layerPath + "/t/" + std::to_string(i++);
      if (!tile.is_array()) return error = tilePath + ": expected an array", std::nullopt;
      BlockData block;
      block.l = static_cast<std::int32_t>(layer);
      // Later elements are not coordinates; a missing one leaves 0.
      std::int32_t* coordinates[] = {&block.p.x, &block.p.y};
      std::size_t k = 0;
      for (const Json& element : tile) {
        if (k == 2) break;
        if (!ReadCoordinate(element, tilePath + "/" + std::to_string(k), *coordinates[k], error)) return std::nullopt;
        ++k;
      }
      level.b.push_back(std::move(block));
    }
    ++layer;
  }
  return level;
}

}  // namespace Game::Korrow
