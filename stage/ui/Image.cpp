/*
 * Draws a sprite or a plain quad over the rect transform, and converts the sprite's pixel
 * rectangle to the texture coordinates the draw item needs.
 */
#include "stage/ui/Image.h"

#include "stage/core/RectTransform.h"

namespace Stage {

// A 64 by 32 sprite at (128, 0) in a 256 by 128 texture gives {0.5, 0, 0.25, 0.25}. A missing or
// empty texture gives the full range, which avoids dividing by zero.
Rect UvRectOf(const Sprite& sprite) {
  const auto& texture = sprite.texture();
  if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
  const auto w = static_cast<float>(texture->width());
  const auto h = static_cast<float>(texture->height());
  const Rect r = sprite.rect();
  return {r.x / w, r.y / h, r.width / w, r.height / h};
}

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Base<Graphic>().Field("sprite", &Image::sprite).Field("preserveAspect", &Image::preserveAspect);
}

void Image::SetNativeSize() {
  RectTransform* rect = rectTransform();
  if (!rect || !sprite) return;
  // One canvas unit per sprite pixel.
  rect->setAnchorMax(rect->anchorMin());
  rect->setSizeDelta(sprite->rect().size());
}

bool Image::FillDrawItem(DrawItem& item) const {
  const RectTransform* rect = rectTransform();
  if (!rect) return false;
  Rect area = rect->rect();
  if (sprite) {
    item.sprite = sprite;
    item.texture = sprite->texture();
    item.uv = UvRectOf(*sprite);
    const Vector2 size = sprite->rect().size();
    if (preserveAspect && size.x > 0 && size.y > 0 && area.width > 0 && area.height > 0) {
      // Shrinks one side around the pivot so the sprite keeps its proportions.
      const float spriteAspect = size.x / size.y;
      const Vector2 pivot = rect->pivot();
      // A 200 by 100 area with a square sprite is too wide: the width becomes 100, and with pivot
      // x 0.5 the left edge moves in by 50.
      if (area.width / area.height > spriteAspect) {
        const float width = area.height * spriteAspect;
        area.x += (area.width - width) * pivot.x;
        area.width = width;
      } else {
        const float height = area.width / spriteAspect;
        area.y += (area.height - height) * pivot.y;
        area.height = height;
      }
    }
  }
  item.kind = DrawKind::Quad;
  SetCorners(item, area);
  return true;
}

}  // namespace Stage
