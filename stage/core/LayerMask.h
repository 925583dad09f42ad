#pragma once
// Names of the 32 object layers. "Default" (0) and "UI" (5) are named from the start; a game
// names its own layers once at start-up.
#include <string>
#include <string_view>

namespace Stage {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;

  // The layer of this name, or -1 when no layer has it.
  [[nodiscard]] static int NameToLayer(std::string_view name);
  // The layer's name; empty for an unnamed layer or a number outside 0-31.
  [[nodiscard]] static std::string LayerToName(int layer);
  // Names (or, with an empty name, unnames) a layer; false for a number outside 0-31.
  static bool SetLayerName(int layer, std::string name);
};

}  // namespace Stage
