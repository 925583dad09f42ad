#include "ui/adapt/ScaleAdapter.h"

#include "ui/adapt/Adapter.h"

namespace Framework {

namespace {
const Stage::Registration<ScaleAdapter> kScaleAdapterRegistration;
}  // namespace

void ScaleAdapter::Reflect(Stage::TypeBuilder<ScaleAdapter>& t) {
  t.Base<Stage::Behaviour>()
      .Field("trans", &ScaleAdapter::trans)
      .Field("scale", &ScaleAdapter::scale)
      .Field("referenceResolution", &ScaleAdapter::referenceResolution)
      .Field("_curScale", &ScaleAdapter::_curScale)
      .Field("_refScale", &ScaleAdapter::_refScale)
      .Method("CalculateScale", &ScaleAdapter::CalculateScale);
}

float ScaleAdapter::Factor() const {
  if (_refScale <= 0 || _curScale <= 0) return 1;
  const float r = _curScale / _refScale;
  if (r < 1) return 1 / r;
  return r;
}

void ScaleAdapter::CalculateScale() {
  _refScale = UI::AspectOf(referenceResolution);
  _curScale = UI::ScreenAspect();
  if (!trans) return;
  const float factor = Factor();
  // The depth scale stays as it is: a flat element scaled to 0 in depth has no inverse, and
  // pointer hits on what lies below it would be lost.
  trans->setLocalScale({factor * scale.x, factor * scale.y, trans->localScale().z});
}

}  // namespace Framework
