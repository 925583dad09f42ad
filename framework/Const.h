#pragma once
// Tags, render layers and view layers shared by the game, its scenes and its scripts.
#include <array>
#include <cstdint>
#include <string_view>

namespace Framework {

class Const {
 public:
  static constexpr std::string_view UNTAGGED = "Untagged";
  static constexpr std::string_view BLOCK = "Block";

  static constexpr int BOX = 8;
  static constexpr int BLOCK_RENDERER = 10;
  static constexpr int GAMEPLAY_BG = 11;
  // Objects kept out of sight, such as the holder of idle pooled tiles.
  static constexpr int INVISIBLE = 12;

  // Index into the view manager's root table.
  enum class UILayer : std::int32_t { BACKGROUND = 0, NORMAL = 1, FIXED = 2, POPUP = 3, SUPERTOP = 4 };

  [[nodiscard]] static std::array<std::string_view, 1> GetAllTags() { return {BLOCK}; }
};

}  // namespace Framework
