#pragma once
// A whole texture (or a part of it by texture coordinates) stretched over the rectangle.
#include <memory>

#include "stage/assets/Texture2D.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/math/Rect.h"
#include "stage/ui/Graphic.h"

namespace Stage {

class RawImage : public Graphic {
 public:
  static constexpr const char* kTypeName = "RawImage";
  static void Reflect(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>()
        .Field("texture", &RawImage::texture)
        .Field("uvRect", &RawImage::uvRect)
        .Method("SetNativeSize", &RawImage::SetNativeSize);
  }

  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0, 0, 1, 1};

  // Sizes the rectangle to the texture's pixels (the part `uvRect` shows).
  void SetNativeSize();

  bool FillDrawItem(DrawItem& item) const override {
    if (!Graphic::FillDrawItem(item)) return false;
    item.texture = texture;
    item.uv = uvRect;
    return true;
  }
};

inline void RawImage::SetNativeSize() {
  RectTransform* rect = rectTransform();
  if (!rect || !texture) return;
  rect->setAnchorMax(rect->anchorMin());
  rect->setSizeDelta(
      {static_cast<float>(texture->width()) * uvRect.width, static_cast<float>(texture->height()) * uvRect.height});
}

}  // namespace Stage
