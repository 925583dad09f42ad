#pragma once
// Helpers for transforms, colours and links that several parts of the game share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "stage/core/Transform.h"
#include "stage/math/Color.h"

namespace Framework::Utility {

class Utils {
 public:
  // From a colour byte to a colour channel.
  static constexpr float fInver = 1.0f / 255.0f;

  // Child of `parent` at its origin, unrotated, at unit scale (world placement not kept).
  static void SetParentIdentical(Stage::Transform& trans, Stage::Transform* parent);
  // The platform's URL escaping with blanks as "%20", never "+".
  [[nodiscard]] static std::string EscapedUrl(std::string_view url);
  // 0xRRGGBBAA.
  [[nodiscard]] static Stage::Color Parse_RGBA_Color(std::uint32_t color);
  // 0xRRGGBB, alpha 1. Red is the value shifted right by 16 unmasked, as the content has it.
  [[nodiscard]] static Stage::Color Parse_RGB_Color(std::uint32_t color);
  // 0xRRGGBBAA; each channel times 255, truncated, held to 0..255.
  [[nodiscard]] static std::uint32_t Color_2_RGBA_Val(Stage::Color color);
  // The store page of the app; none does nothing.
  static void OpenAppStore(std::optional<std::string_view> appId);
};

}  // namespace Framework::Utility
