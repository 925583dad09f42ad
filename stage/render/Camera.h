#pragma once
// A camera: where the world is seen from and how it maps to the screen. Camera space has x to
// the right, y up and z forward (the depth of a point in front of the camera).
#include <memory>
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/math/Color.h"
#include "stage/math/Rect.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class RenderTexture;

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  [[nodiscard]] Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Camera";
  static constexpr const char* kMainCameraTag = "MainCamera";
  static void Reflect(TypeBuilder<Camera>& t);

  bool orthographic = false;
  float orthographicSize = 5;  // half the visible height, in world units
  float fieldOfView = 60;      // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;        // cameras draw in increasing depth
  int cullingMask = -1;   // one bit per object layer
  Rect rect{0, 0, 1, 1};  // viewport, as fractions of the screen
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
  // Where it draws: none for the screen, else this texture every frame instead (its pixel
  // rectangle is then the texture's).
  std::shared_ptr<RenderTexture> targetTexture;

  // Draws what it sees into its target texture now, enabled or not; nothing without one.
  void Render();

  // The viewport in screen pixels.
  [[nodiscard]] Rect pixelRect() const;
  [[nodiscard]] int pixelWidth() const;
  [[nodiscard]] int pixelHeight() const;
  [[nodiscard]] float aspect() const;
  [[nodiscard]] bool Sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0; }

  // Screen points are pixels from the bottom-left; viewport points are fractions of the
  // viewport. The z of either is the depth in world units in front of the camera.
  [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
  [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
  [[nodiscard]] Vector3 WorldToViewportPoint(Vector3 world) const;
  [[nodiscard]] Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  [[nodiscard]] Vector3 ScreenToViewportPoint(Vector3 screen) const;
  [[nodiscard]] Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // The ray from the near plane through a screen or viewport point.
  [[nodiscard]] Ray ScreenPointToRay(Vector3 screen) const;
  [[nodiscard]] Ray ViewportPointToRay(Vector3 viewport) const;

  // Points between world and camera space (position and rotation only; scale is ignored).
  [[nodiscard]] Vector3 WorldToCameraPoint(Vector3 world) const;
  [[nodiscard]] Vector3 CameraToWorldPoint(Vector3 local) const;

  // The first enabled camera tagged "MainCamera", or null.
  [[nodiscard]] static Camera* main();
  // Enabled cameras in drawing order (increasing depth, then order of enabling).
  [[nodiscard]] static std::vector<Camera*> allCameras();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Stage
