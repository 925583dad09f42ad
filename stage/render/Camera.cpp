/*
 * Maps points between world, camera, viewport and screen space, with a method for each direction,
 * so that world-to-screen and screen-to-world are chains through the viewport. The depth in z
 * passes through every step unchanged, which is what lets a screen point be turned back into a
 * world point. The conversions cache nothing and read the transform, the projection fields and the
 * target's or screen's size at each call. Enabling a camera adds it to the RenderSystem's list,
 * which main() and allCameras() read.
 */
#include "stage/render/Camera.h"

#include <cmath>
#include <numbers>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/RenderTexture.h"
#include "stage/render/Screen.h"
#include "stage/time/App.h"

namespace Stage {

namespace {
float HalfHeightTangent(float fieldOfViewDegrees) {
  // Dividing by 360 instead of 180 halves the angle as it turns degrees into radians. 60 degrees
  // give tan(30°), about 0.577, so at depth 10 the view reaches 5.77 units above its centre.
  return std::tan(fieldOfViewDegrees * std::numbers::pi_v<float> / 360.0f);
}
// Depths this close to the camera plane cannot be projected; they are pushed off it.
float SafeDepth(float z) {
  constexpr float kMinDepth = 1e-6f;
  if (std::fabs(z) >= kMinDepth) return z;
  // The sign is kept so a point just behind the camera stays behind it; exactly 0 counts as in
  // front.
  return z < 0 ? -kMinDepth : kMinDepth;
}
}  // namespace

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Base<Behaviour>()
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("rect", &Camera::rect)
      .Field("backgroundColor", &Camera::backgroundColor)
      .ScriptProperty(
          "targetTexture", [](const Camera& c) { return c.targetTexture; },
          [](Camera& c, std::shared_ptr<RenderTexture> texture) { c.targetTexture = std::move(texture); })
      .Method("Render", &Camera::Render);
}

void Camera::Render() {
  if (App* app = App::TryCurrent(); app && targetTexture) app->Module<RenderSystem>().RenderCamera(*this);
}

Rect Camera::pixelRect() const {
  const auto w = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
  const auto h = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
  // A rect of {0.5, 0, 0.5, 1} on a 1920x1080 target gives {960, 0, 960, 1080}.
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector3 Camera::WorldToCameraPoint(Vector3 world) const {
  const Transform& t = transform();
  // Moves to the camera's origin before turning, the reverse order of CameraToWorldPoint; swapped,
  // the two would no longer undo each other.
  return t.rotation().Inverse() * (world - t.position());
}

Vector3 Camera::CameraToWorldPoint(Vector3 local) const {
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 p = WorldToCameraPoint(world);
  const float a = aspect();
  // The full height, 2 * orthographicSize, spans 0 to 1 whatever the depth: with size 5, y = 2.5
  // lands at 0.75.
  if (orthographic) return {0.5f + p.x / (2 * orthographicSize * a), 0.5f + p.y / (2 * orthographicSize), p.z};
  const float tangent = HalfHeightTangent(fieldOfView);
  const float z = SafeDepth(p.z);
  // Half the visible height at this depth is z * tangent. The division uses the adjusted depth,
  // but the caller gets the true p.z back.
  return {0.5f + p.x / (z * tangent * a) / 2, 0.5f + p.y / (z * tangent) / 2, p.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const float a = aspect();
  Vector3 local;
  if (orthographic) {
    local = {(v.x - 0.5f) * 2 * orthographicSize * a, (v.y - 0.5f) * 2 * orthographicSize, v.z};
  } else {
    const float tangent = HalfHeightTangent(fieldOfView);
    // The visible size grows with depth, so at v.z = 0 every viewport point falls on the camera's
    // own position.
    local = {(v.x - 0.5f) * 2 * v.z * tangent * a, (v.y - 0.5f) * 2 * v.z * tangent, v.z};
  }
  return CameraToWorldPoint(local);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  const Rect r = pixelRect();
  // An empty viewport side gives 0 instead of a division by zero.
  return {r.width != 0 ? (s.x - r.x) / r.width : 0, r.height != 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  // The incoming z is ignored: the ray starts at the near plane's depth.
  const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  if (orthographic) return {origin, transform().forward()};
  // Just one unit deeper than the origin, not on the far clip plane; two points are enough for the
  // direction, which still needs normalising because off-centre rays are longer than 1.
  const Vector3 far = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1});
  return {origin, (far - origin).Normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Camera* Camera::main() {
  App* app = App::TryCurrent();
  if (!app) return nullptr;
  for (Camera* camera : app->Module<RenderSystem>().cameras())
    if (camera->CompareTag(kMainCameraTag)) return camera;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  App* app = App::TryCurrent();
  return app ? app->Module<RenderSystem>().cameras() : std::vector<Camera*>{};
}

void Camera::OnEnable() { App::Current().Module<RenderSystem>().AddCamera(*this); }
void Camera::OnDisable() { App::Current().Module<RenderSystem>().RemoveCamera(*this); }

}  // namespace Stage
