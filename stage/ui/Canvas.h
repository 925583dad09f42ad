#pragma once
// The root of a piece of user interface. A root canvas lays itself out over the screen (or a
// camera's view) and draws the graphics below it in hierarchy order.
#include "stage/core/Behaviour.h"
#include "stage/math/Rect.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/render/Camera.h"

namespace Stage {

class RectTransform;

enum class RenderMode {
  ScreenSpaceOverlay,  // over everything, in screen pixels
  ScreenSpaceCamera,   // on a plane in front of `worldCamera`, filling its view
  WorldSpace,          // a rectangle placed in the world like any object
};

template <>
struct EnumNames<RenderMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}};
  }
};

class Canvas : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Canvas";
  static void Reflect(TypeBuilder<Canvas>& t);

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;    // the drawing camera of a camera or world canvas
  float planeDistance = 100;  // of a camera canvas, in front of its camera
  int sortingOrder = 0;       // canvases draw in increasing order; overlay canvases last
  float scaleFactor = 1;      // screen pixels per canvas unit (set by a canvas scaler)

  [[nodiscard]] RectTransform* rectTransform() const;
  // True when no enabled canvas sits above this one.
  [[nodiscard]] bool isRootCanvas() const;
  [[nodiscard]] Canvas& rootCanvas();
  // The screen pixels the canvas covers.
  [[nodiscard]] Rect pixelRect() const;
  // A camera canvas without a camera behaves as an overlay.
  [[nodiscard]] bool isOverlay() const;
  // The camera that turns screen points into this canvas's space; null for overlays.
  [[nodiscard]] Camera* eventCamera() const;

  // Places and sizes a root canvas for the current screen and camera.
  void UpdateLayout();
  // Lays out every canvas of the current app now (after a change of screen size).
  static void ForceUpdateCanvases();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Stage
