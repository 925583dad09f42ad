/*
 * Finds the root canvas by walking up the parents, and sizes and places a root's rectangle over
 * the screen or a camera's view. Enabling registers the canvas with UiSystem and then lays it out;
 * disabling takes it out again. UpdateLayout leaves nested and world space canvases as they are.
 */
#include "stage/ui/Canvas.h"

#include <cmath>
#include <numbers>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/render/Screen.h"
#include "stage/time/App.h"
#include "stage/ui/UiSystem.h"

namespace Stage {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Base<Behaviour>()
      .Field("renderMode", &Canvas::renderMode)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("scaleFactor", &Canvas::scaleFactor);
}

RectTransform* Canvas::rectTransform() const { return sceneObject().rectTransform(); }

bool Canvas::isRootCanvas() const {
  for (const SceneObject* o = sceneObject().parent(); o; o = o->parent())
    if (const auto* above = o->GetComponent<Canvas>(); above && above->enabled()) return false;
  return true;
}

// Keeps overwriting the result on the way up, so the topmost enabled canvas wins even with
// disabled ones between; with none above, it is this canvas.
Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  for (const SceneObject* o = sceneObject().parent(); o; o = o->parent())
    if (auto* above = o->GetComponent<Canvas>(); above && above->enabled()) root = above;
  return *root;
}

bool Canvas::isOverlay() const {
  return renderMode == RenderMode::ScreenSpaceOverlay || (renderMode == RenderMode::ScreenSpaceCamera && !worldCamera);
}

// Only a world canvas reaches the main camera fallback: a camera canvas without a camera already
// counts as an overlay.
Camera* Canvas::eventCamera() const {
  if (isOverlay()) return nullptr;
  if (worldCamera) return worldCamera.get();
  return Camera::main();
}

Rect Canvas::pixelRect() const {
  if (Camera* camera = eventCamera()) return camera->pixelRect();
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::UpdateLayout() {
  RectTransform* rect = rectTransform();
  if (!rect || !isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  const float scale = scaleFactor > 0 ? scaleFactor : 1;
  const Rect pixels = pixelRect();
  rect->setAnchorMin({0.5f, 0.5f});
  rect->setAnchorMax({0.5f, 0.5f});
  rect->setPivot({0.5f, 0.5f});
  // Size times scale gives the pixels back: 1920x1080 at scale 2 becomes 960x540 units, each drawn
  // 2 pixels wide.
  rect->setSizeDelta({pixels.width / scale, pixels.height / scale});

  Vector3 position{pixels.x + pixels.width / 2, pixels.y + pixels.height / 2, 0};
  Quaternion rotation = Quaternion::identity();
  float worldScale = scale;
  if (const Camera* eye = isOverlay() ? nullptr : worldCamera.get()) {
    // Fills the camera's view at `planeDistance`, facing it.
    const Camera& camera = *eye;
    // Half the field of view, in radians, is degrees * pi / 360: 60 degrees at distance 100 shows
    // 200 * tan(30), about 115.5 world units.
    const float visibleHeight =
        camera.orthographic ? 2 * camera.orthographicSize
                            : 2 * planeDistance * std::tan(camera.fieldOfView * std::numbers::pi_v<float> / 360);
    position = camera.ViewportToWorldPoint({0.5f, 0.5f, planeDistance});
    rotation = camera.transform().rotation();
    // World units per canvas unit: 115.5 visible over 1080 pixels at scale 2 gives about 0.214,
    // and the 540 units of height then fill the view.
    worldScale = pixels.height > 0 ? visibleHeight * scale / pixels.height : 1;
  }
  Vector3 parentScale = Vector3::one();
  if (const Transform* parent = rect->parent()) parentScale = parent->lossyScale();
  auto safeDivide = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
  // The parent's scale multiplies the local one, so it is divided out first; an axis the parent
  // flattens to nearly zero keeps the undivided value.
  rect->setLocalScale({safeDivide(worldScale, parentScale.x), safeDivide(worldScale, parentScale.y),
                       safeDivide(worldScale, parentScale.z)});
  rect->setRotation(rotation);
  rect->setPosition(position);
}

void Canvas::ForceUpdateCanvases() {
  if (App* app = App::TryCurrent()) app->Module<UiSystem>().UpdateCanvases();
}

void Canvas::Awake() { sceneObject().GetOrAddComponent<RectTransform>(); }

void Canvas::OnEnable() {
  App::Current().Module<UiSystem>().AddCanvas(*this);
  UpdateLayout();
}

void Canvas::OnDisable() { App::Current().Module<UiSystem>().RemoveCanvas(*this); }

}  // namespace Stage
