#pragma once
// A sprite (or, without one, a flat rectangle) tinted by the graphic's colour.
#include <memory>

#include "stage/assets/Sprite.h"
#include "stage/ui/Graphic.h"

namespace Stage {

// The sprite's rectangle as texture coordinates (0 to 1, from the bottom-left).
[[nodiscard]] Rect UvRectOf(const Sprite& sprite);

class Image : public Graphic {
 public:
  static constexpr const char* kTypeName = "Image";
  static void Reflect(TypeBuilder<Image>& t);

  std::shared_ptr<Sprite> sprite;
  bool preserveAspect = false;  // fit the sprite inside the rectangle without stretching it

  // Sizes the rectangle to the sprite's pixels, one canvas unit each.
  void SetNativeSize();
  bool FillDrawItem(DrawItem& item) const override;
};

}  // namespace Stage
