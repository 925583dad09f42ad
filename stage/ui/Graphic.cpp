/*
 * Gives a drawn object its material, canvas, world-space quad and hit test, and runs one fade at a
 * time of the tint laid over its color. Both cross fades build a full target color and pass it to
 * FadeTint, which sets the tint at once or starts a tween that reads and writes it through this
 * graphic.
 */
#include "stage/ui/Graphic.h"

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"
#include "stage/tween/Tweens.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/RaycastFilter.h"
#include "stage/ui/UiSystem.h"

namespace Stage {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Base<Behaviour>()
      .Field("color", &Graphic::color)
      .Field("material", &Graphic::material)
      .Field("raycastTarget", &Graphic::raycastTarget);
}

std::shared_ptr<Material> Graphic::defaultMaterial() { return App::Current().Module<UiSystem>().defaultMaterial(); }

std::shared_ptr<Material> Graphic::materialForRendering() const { return material ? material : defaultMaterial(); }

RectTransform* Graphic::rectTransform() const { return sceneObject().rectTransform(); }

Canvas* Graphic::canvas() const {
  // The walk starts at the object itself and passes over a disabled canvas, so its graphics belong
  // to the next enabled one above, or to none.
  for (const SceneObject* o = &sceneObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

void Graphic::SetCorners(DrawItem& item, Rect local) const {
  const Matrix4x4 toWorld = transform().localToWorldMatrix();
  // The corners run up the left side and down the right: a 10 by 5 rectangle at the origin gives
  // (0,0), (0,5), (10,5), (10,0) before the transform.
  item.world = {toWorld.MultiplyPoint({local.x, local.y, 0}),
                toWorld.MultiplyPoint({local.x, local.y + local.height, 0}),
                toWorld.MultiplyPoint({local.x + local.width, local.y + local.height, 0}),
                toWorld.MultiplyPoint({local.x + local.width, local.y, 0})};
}

bool Graphic::FillDrawItem(DrawItem& item) const {
  const RectTransform* rect = rectTransform();
  if (!rect) return false;
  item.kind = DrawKind::Quad;
  SetCorners(item, rect->rect());
  return true;
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
  for (const auto& component : sceneObject().components()) {
    const auto* filter = dynamic_cast<const RaycastFilter*>(component.get());
    if (!filter) continue;
    // A filter that is switched off has no say; among the others one refusal is enough to reject
    // the point.
    if (const auto* b = dynamic_cast<const Behaviour*>(component.get()); b && !b->isActiveAndEnabled()) continue;
    if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
  }
  return true;
}

void Graphic::Awake() { sceneObject().GetOrAddComponent<RectTransform>(); }

// The tween's callbacks hold a plain pointer to this graphic, so the fade must end with it.
void Graphic::OnDestroy() { tintFade_.Kill(); }

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  // Keeps the alpha reached so far: an alpha fade caught at 0.5 is killed by the new fade and
  // stays at 0.5.
  if (!useAlpha) target.a = tint_.a;
  FadeTint(target, duration, ignoreTimeScale);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = tint_;
  target.a = alpha;
  FadeTint(target, duration, ignoreTimeScale);
}

// A new fade starts from wherever the running one has got to.
void Graphic::FadeTint(Color target, float duration, bool ignoreTimeScale) {
  // Comes before the early returns, as a fade left running would overwrite the tint they settle
  // on.
  tintFade_.Kill();
  if (duration <= 0 || !App::TryCurrent()) {
    tint_ = target;
    return;
  }
  if (tint_ == target) return;
  tintFade_ = Tweens::Tint(
                  Ref<Object>(*this), [this] { return tint_; }, [this](Color c) { tint_ = c; }, target, duration)
                  .SetEase(Ease::Linear)
                  .SetUnscaledTime(ignoreTimeScale);
}

}  // namespace Stage
