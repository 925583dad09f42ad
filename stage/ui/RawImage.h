#pragma once
// A whole texture (or a part of it by texture coordinates) stretched over the rectangle.
#include <memory>

#include "stage/assets/Texture2D.h"
#include "stage/math/Rect.h"
#include "stage/ui/Graphic.h"

namespace Stage {

class RawImage : public Graphic {
 public:
  static constexpr const char* kTypeName = "RawImage";
  static void Reflect(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
  }

  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0, 0, 1, 1};

  bool FillDrawItem(DrawItem& item) const override {
    if (!Graphic::FillDrawItem(item)) return false;
    item.texture = texture;
    item.uv = uvRect;
    return true;
  }
};

}  // namespace Stage
