#pragma once
// A picture cut from a texture: a rect in pixels (origin lower-left), a pivot in rect
// fractions and a nine-slice border in pixels (left, bottom, right, top).
#include <memory>
#include <string>

#include "stage/assets/Texture2D.h"
#include "stage/math/Rect.h"
#include "stage/math/Vector.h"
#include "stage/object/Object.h"

namespace Stage {

class Sprite final : public Object {
 public:
  static constexpr const char* kTypeName = "Sprite";

  Sprite(std::string name, std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
         Vector4 border = {})
      : Object(std::move(name)), texture_(std::move(texture)), rect_(rect), pivot_(pivot), border_(border) {}

  // The sprite covering a whole texture, named after it.
  [[nodiscard]] static std::shared_ptr<Sprite> Covering(const std::shared_ptr<Texture2D>& texture) {
    return std::make_shared<Sprite>(
        texture->name(), texture,
        Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())});
  }

  [[nodiscard]] const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  [[nodiscard]] Rect rect() const { return rect_; }
  [[nodiscard]] Vector2 pivot() const { return pivot_; }
  [[nodiscard]] Vector4 border() const { return border_; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  Vector4 border_;
};

}  // namespace Stage
