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

  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
  enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;  // constant pixel size: pixels per canvas unit
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  // 0 scales with the width, 1 with the height, between them a blend in log space.
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;
  // Constant physical size: one canvas unit is one of these on the screen, whatever its density.
  Unit physicalUnit = Unit::Points;
  float fallbackScreenDPI = 96;  // when the screen reports no density

  // The scale factor this scaler gives for a canvas covering `size` pixels of a screen of
  // `dpi` dots per inch.
  [[nodiscard]] float ScaleFor(Vector2 size, float dpi = 0) const;
  // Sets the canvas on the same object; the canvas system calls it before every layout.
  void Apply();

  void OnEnable() override;
  void OnDisable() override;
};

template <>
struct EnumNames<CanvasScaler::ScaleMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}, {"ConstantPhysicalSize", 2}};
  }
};
template <>
struct EnumNames<CanvasScaler::Unit> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Centimeters", 0}, {"Millimeters", 1}, {"Inches", 2}, {"Points", 3}, {"Picas", 4}};
  }
};
template <>
struct EnumNames<CanvasScaler::ScreenMatchMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}};
  }
};

}  // namespace Stage
