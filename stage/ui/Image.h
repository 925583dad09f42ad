#pragma once
// A sprite (or, without one, a flat rectangle) tinted by the graphic's colour, stretched over
// the rectangle or, sliced, with the sprite's border kept at one canvas unit per pixel.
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

  enum class Type {
    Simple,  // the whole sprite stretched over the rectangle
    Sliced,  // nine-slice: corners kept, edges and centre stretched (simple without a border)
  };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;  // simple: fit the sprite inside the rectangle without stretching it
  bool fillCenter = true;       // sliced: draw the centre part
  // Shown instead of `sprite` while set (a control's sprite swap); not saved with the image.
  std::shared_ptr<Sprite> overrideSprite;

  [[nodiscard]] const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }

  // Sizes the rectangle to the sprite's pixels, one canvas unit each.
  void SetNativeSize();
  bool FillDrawItem(DrawItem& item) const override;
};

template <>
struct EnumNames<Image::Type> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Simple", 0}, {"Sliced", 1}}; }
};

}  // namespace Stage
