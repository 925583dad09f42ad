#include "ui/adapt/Adapter.h"

#include <cmath>

#include "stage/core/SceneObject.h"
#include "stage/render/Screen.h"

namespace Framework::UI {

namespace {

const Stage::Registration<Adapter> kAdapterRegistration;

// The scalers of the objects below that are active themselves. Their flags in the hierarchy
// are not settled yet while a tree that is being activated wakes, so each object's own flag
// is read.
void CollectScalers(const Stage::SceneObject& object, std::vector<Stage::Ref<Stage::CanvasScaler>>& out) {
  for (const auto& child : object.children()) {
    if (!child->activeSelf()) continue;
    std::vector<Stage::CanvasScaler*> scalers;
    child->GetComponents(scalers);
    for (Stage::CanvasScaler* scaler : scalers) out.emplace_back(*scaler);
    CollectScalers(*child, out);
  }
}

}  // namespace

float AspectOf(Stage::Vector2 size) { return size.y != 0 ? size.x / size.y : 0; }

float ScreenAspect() {
  return AspectOf({static_cast<float>(Stage::Screen::width()), static_cast<float>(Stage::Screen::height())});
}

void Adapter::Reflect(Stage::TypeBuilder<Adapter>& t) {
  t.Base<Stage::Behaviour>()
      .Field("_canvasScalers", &Adapter::_canvasScalers)
      .Field("_referenceResolution", &Adapter::_referenceResolution)
      .Field("_scale", &Adapter::_scale)
      .Field("_curScale", &Adapter::_curScale)
      .Field("_yUpOffset", &Adapter::_yUpOffset)
      .Field("_yBottomOffset", &Adapter::_yBottomOffset)
      .Field("_screenCenter", &Adapter::_screenCenter)
      .Method("Adapt", &Adapter::Adapt)
      .Method("Reset", &Adapter::Reset)
      .Method("UpdateSafeArea", &Adapter::UpdateSafeArea);
}

void Adapter::Awake() {
  _curScale = ScreenAspect();
  SingletonBehavior::Awake();
}

void Adapter::OnInit() {
  _scale = AspectOf(_referenceResolution);
  Reset();
  Adapt();
}

void Adapter::Reset() {
  _canvasScalers.clear();
  CollectScalers(sceneObject(), _canvasScalers);
}

void Adapter::Adapt() {
  for (const auto& scaler : _canvasScalers)
    if (scaler) scaler->matchWidthOrHeight = IsLongerScreen() ? 1.0f : 0.0f;
}

void Adapter::Start() {
  UpdateSafeArea();
  StartRoutine(RereadSafeArea());
}

Stage::Routine Adapter::RereadSafeArea() {
  for (int i = 0; i < kSafeAreaRereads; ++i) {
    if (i > 0) co_await Stage::NextFrame{};
    UpdateSafeArea();
  }
}

void Adapter::UpdateSafeArea() {
  const auto H = static_cast<float>(Stage::Screen::height());
  if (H <= 0) return;  // no screen to measure (a minimised window): keep the last reading
  const float R = _referenceResolution.y;
  const Stage::Rect area = Stage::Screen::safeArea();
  const float y = std::isnan(area.y) ? 0 : area.y;
  const float h = std::isnan(area.height) ? H : area.height;
  // As the platform reports y; the top offset is read from y and the bottom from what is left.
  _yUpOffset = y / H * R;
  _yBottomOffset = R * (H - (y + h)) / H;
  _screenCenter.y = 1 - (y + 0.5f * h) / H;
}

}  // namespace Framework::UI
