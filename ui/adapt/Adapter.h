#pragma once
// The screen adapter: one per application. It measures the screen's safe area (re-read on its
// first frames, while a device may still be settling its insets) and sets every canvas scaler
// below it to match the width or the height of its reference resolution, whichever keeps the
// layout on screen.
#include <vector>

#include "framework/pattern/Singleton.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/routine/Routine.h"
#include "stage/ui/CanvasScaler.h"

namespace Framework::UI {

class Adapter : public Pattern::Singleton::SingletonBehavior<Adapter> {
 public:
  static constexpr const char* kTypeName = "Adapter";
  static void Reflect(Stage::TypeBuilder<Adapter>& t);

  // Times the safe area is read again after the first frame's reading, once a frame.
  static constexpr int kSafeAreaRereads = 100;

  std::vector<Stage::Ref<Stage::CanvasScaler>> _canvasScalers;
  Stage::Vector2 _referenceResolution{720, 1280};
  float _scale = 0;                          // reference aspect (width / height), set at initialisation
  float _curScale = 0;                       // screen aspect when the adapter was made
  float _yUpOffset = 0;                      // reference units taken off the top edge
  float _yBottomOffset = 0;                  // reference units taken off the bottom edge
  Stage::Vector2 _screenCenter{0.5f, 0.5f};  // centre of the safe area, fractions of the screen

  // Match height (1) on screens wider than the reference, else width (0), on every scaler.
  void Adapt();
  // Collects the scalers below the adapter again.
  void Reset();
  void UpdateSafeArea();
  [[nodiscard]] bool IsLongerScreen() const { return _scale < _curScale; }
  [[nodiscard]] float GetUpOffset() const { return _yUpOffset; }
  [[nodiscard]] float GetBottomOffset() const { return _yBottomOffset; }
  [[nodiscard]] Stage::Vector2 GetCanvasScale() const { return _referenceResolution; }
  [[nodiscard]] Stage::Vector2 GetScreenCenter() const { return _screenCenter; }

  void Awake() override;
  void Start() override;

 protected:
  void OnInit() override;
  void OnRelease() override {}

 private:
  Stage::Routine RereadSafeArea();
};

// Width over height; 0 for a size without height.
[[nodiscard]] float AspectOf(Stage::Vector2 size);
// The current screen's width over its height.
[[nodiscard]] float ScreenAspect();

}  // namespace Framework::UI
