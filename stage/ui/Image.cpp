/*
 * Turns a sprite and a rectangle into the quad a canvas draws. FillDrawItem takes the override
 * sprite or the plain one, converts its pixels to texture coordinates, and then either describes
 * the slice borders or narrows the area to keep proportions. The corners are set last because the
 * area may have changed by then.
 */
#include "stage/ui/Image.h"

#include <algorithm>

#include "stage/core/RectTransform.h"

namespace Stage {

Rect UvRectOf(const Sprite& sprite) {
  const auto& texture = sprite.texture();
  // Without a texture that has a size there is nothing to divide by, so the full range stands in.
  if (!texture || texture->width() == 0 || texture->height() == 0) return {0, 0, 1, 1};
  const auto w = static_cast<float>(texture->width());
  const auto h = static_cast<float>(texture->height());
  const Rect r = sprite.rect();
  // A sprite 32 wide at x 32 in a texture 128 wide starts at 0.25 and spans 0.25.
  return {r.x / w, r.y / h, r.width / w, r.height / h};
}

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("type", &Image::type)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillCenter", &Image::fillCenter);
}

void Image::SetNativeSize() {
  RectTransform* rect = rectTransform();
  if (!rect || !sprite) return;
  // One canvas unit per sprite pixel.
  rect->setAnchorMax(rect->anchorMin());
  // The anchors now share one point, so the size delta is the whole size and no longer depends on
  // the parent's.
  rect->setSizeDelta(sprite->rect().size());
}

bool Image::FillDrawItem(DrawItem& item) const {
  const RectTransform* rect = rectTransform();
  if (!rect) return false;
  Rect area = rect->rect();
  if (const std::shared_ptr<Sprite>& shown = activeSprite()) {
    item.sprite = shown;
    item.texture = shown->texture();
    item.uv = UvRectOf(*shown);
    const Vector2 size = shown->rect().size();
    const Vector4 border = shown->border();
    const bool hasBorder = border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0;
    if (type == Type::Sliced && hasBorder && size.x > 0 && size.y > 0 && area.width > 0 && area.height > 0) {
      // A rectangle narrower than the two borders shrinks both in proportion, as the corners
      // cannot overlap.
      const float shrinkX = std::min(1.0f, area.width / std::max(border.x + border.z, 1e-6f));
      // Borders of 20 and 20 in a height of 30 give 30 / 40 = 0.75, so each is drawn at 15. The
      // tiny floor avoids a division by zero when an axis has no border.
      const float shrinkY = std::min(1.0f, area.height / std::max(border.y + border.w, 1e-6f));
      item.sliced = true;
      item.fillCenter = fillCenter;
      item.sliceBorder = {border.x * shrinkX / area.width, border.y * shrinkY / area.height,
                          border.z * shrinkX / area.width, border.w * shrinkY / area.height};
      // These are fractions of the sprite and stay unshrunk, so a squeezed corner still shows its
      // whole picture.
      item.sliceUvBorder = {border.x / size.x, border.y / size.y, border.z / size.x, border.w / size.y};
    } else if (type == Type::Simple && preserveAspect && size.x > 0 && size.y > 0 && area.width > 0 &&
               area.height > 0) {
      // Shrinks one side around the pivot so the sprite keeps its proportions.
      const float spriteAspect = size.x / size.y;
      const Vector2 pivot = rect->pivot();
      // A square sprite in a 200 by 100 area becomes 100 wide and, with a pivot of 0.5, moves
      // right by 50. A pivot of 0 keeps the left edge in place and 1 the right.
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
