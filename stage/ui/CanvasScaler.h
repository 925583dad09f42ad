#pragma once
// Sets its canvas's scale factor so that a layout made for one resolution fits any screen.
#include "stage/core/Behaviour.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class CanvasScaler : public Behaviour {
 public:
  static constexpr const char* kTypeName = "CanvasScaler";
  static void Reflect(TypeBuilder<CanvasScaler>& t);

  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;  // constant pixel size: pixels per canvas unit
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  // 0 scales with the width, 1 with the height, between them a blend in log space.
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;

  // The scale factor this scaler gives for a canvas covering `size` pixels.
  [[nodiscard]] float ScaleFor(Vector2 size) const;
  // Sets the canvas on the same object; the canvas system calls it before every layout.
  void Apply();

  void OnEnable() override;
  void OnDisable() override;
};

template <>
struct EnumNames<CanvasScaler::ScaleMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
  }
};
template <>
struct EnumNames<CanvasScaler::ScreenMatchMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}};
  }
};

}  // namespace Stage
