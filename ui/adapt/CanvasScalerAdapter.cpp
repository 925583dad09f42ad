/*
 * Chooses which side of the reference resolution the canvas scaler follows. Awake takes the
 * reference from the scaler and computes both aspects, then Start applies the choice. SetScale
 * compares stored aspects only, so after a screen change InitScale has to run before it.
 */
#include "ui/adapt/CanvasScalerAdapter.h"

#include "ui/adapt/Adapter.h"

namespace Framework::UI {

namespace {
const Stage::Registration<CanvasScalerAdapter> kCanvasScalerAdapterRegistration;
}  // namespace

void CanvasScalerAdapter::Reflect(Stage::TypeBuilder<CanvasScalerAdapter>& t) {
  t.Base<Stage::Behaviour>()
      .Field("_scaler", &CanvasScalerAdapter::_scaler)
      .Field("_referenceResolution", &CanvasScalerAdapter::_referenceResolution)
      .Field("_referenceScale", &CanvasScalerAdapter::_referenceScale)
      .Field("_curScale", &CanvasScalerAdapter::_curScale)
      .Method("InitScale", &CanvasScalerAdapter::InitScale)
      .Method("SetScale", &CanvasScalerAdapter::SetScale);
}

void CanvasScalerAdapter::Awake() {
  if (Stage::CanvasScaler* scaler = GetComponent<Stage::CanvasScaler>()) {
    _scaler = Stage::Ref<Stage::CanvasScaler>(*scaler);
    _referenceResolution = scaler->referenceResolution;
  }
  InitScale();
}

void CanvasScalerAdapter::InitScale() {
  _referenceScale = AspectOf(_referenceResolution);
  _curScale = ScreenAspect();
}

void CanvasScalerAdapter::SetScale() {
  // For a 1280x720 reference (1.78), a 2688x1242 screen (2.16) gives 1 and a 1024x768 screen
  // (1.33) gives 0, as does an equal aspect.
  if (_scaler) _scaler->matchWidthOrHeight = IsLongScreen() ? 1.0f : 0.0f;
}

}  // namespace Framework::UI
