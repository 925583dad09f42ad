#pragma once
// Something a canvas draws: a rectangle with a colour and a material, and optionally a target
// for pointer events. Graphics draw in hierarchy order within their canvas, ordered first by
// their material's render queue.
#include <memory>

#include "stage/assets/Material.h"
#include "stage/core/Behaviour.h"
#include "stage/math/Color.h"
#include "stage/math/Rect.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/render/DrawList.h"
#include "stage/tween/Tween.h"

namespace Stage {

class Camera;
class Canvas;
class RectTransform;

class Graphic : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Graphic";
  static void Reflect(TypeBuilder<Graphic>& t);

  Color color = Color::white();
  std::shared_ptr<Material> material;  // none: the default material
  bool raycastTarget = true;           // whether pointer events can hit it

  // The material it draws with: its own, or the app's default one.
  [[nodiscard]] std::shared_ptr<Material> materialForRendering() const;
  [[nodiscard]] static std::shared_ptr<Material> defaultMaterial();
  [[nodiscard]] RectTransform* rectTransform() const;
  // The nearest enabled canvas at or above this object.
  [[nodiscard]] Canvas* canvas() const;

  // Fills the picture part of a draw item: kind, texture, sprite, uv and the corners in
  // world space. False draws nothing (the graphic may still take pointer events).
  virtual bool FillDrawItem(DrawItem& item) const;
  // A further test after the rectangle contains the point (shaped hit areas): the object's
  // raycast filters decide; without one every point hits.
  [[nodiscard]] virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

  // The tint that transitions lay over `color` (the draw multiplies both), leaving the colour
  // a template set alone. It fades to `target` over `duration` seconds on the frame clock
  // (unscaled with `ignoreTimeScale`); 0 sets it at once. Without `useAlpha` only the
  // colour channels fade.
  [[nodiscard]] Color tint() const { return tint_; }
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

  void Awake() override;
  void OnDestroy() override;

 protected:
  // The corners of a rectangle of this object's local space, in world space.
  void SetCorners(DrawItem& item, Rect local) const;

 private:
  void FadeTint(Color target, float duration, bool ignoreTimeScale);

  Color tint_ = Color::white();
  Tween tintFade_;
};

}  // namespace Stage
