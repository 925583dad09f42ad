#include "stage/ui/Graphic.h"

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"
#include "stage/ui/Canvas.h"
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
  for (const SceneObject* o = &sceneObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

void Graphic::SetCorners(DrawItem& item, Rect local) const {
  const Matrix4x4 toWorld = transform().localToWorldMatrix();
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

bool Graphic::Raycast(Vector2 /*screenPoint*/, const Camera* /*eventCamera*/) const { return true; }

void Graphic::Awake() { sceneObject().GetOrAddComponent<RectTransform>(); }

}  // namespace Stage
