/*
 * Works out how many pixels one canvas unit takes and stores that in the Canvas on the same
 * object. Apply only writes the factor; Canvas::UpdateLayout turns it into a size and scale, so
 * OnEnable calls them in that order. Disabling sets the factor back to 1 without a layout of its
 * own.
 */
#include "stage/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "stage/core/SceneObject.h"
#include "stage/render/Screen.h"
#include "stage/time/App.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/UiSystem.h"

namespace Stage {

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
  t.Base<Behaviour>()
      .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
      .Field("physicalUnit", &CanvasScaler::physicalUnit)
      .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI);
}

float CanvasScaler::ScaleFor(Vector2 size, float dpi) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (uiScaleMode == ScaleMode::ConstantPhysicalSize) {
    float perInch = 72;  // units per inch
    switch (physicalUnit) {
      case Unit::Centimeters: perInch = 2.54f; break;
      case Unit::Millimeters: perInch = 25.4f; break;
      case Unit::Inches: perInch = 1; break;
      case Unit::Points: perInch = 72; break;
      case Unit::Picas: perInch = 6; break;
    }
    // The screen's density wins over the fallback: 96 dots per inch with points gives 96 / 72,
    // about 1.33 pixels per unit.
    const float density = dpi > 0 ? dpi : fallbackScreenDPI;
    return density > 0 ? density / perInch : 1;
  }
  // Keeps zero out of the divisions and logarithms below.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || size.x <= 0 || size.y <= 0) return 1;
  const float byWidth = size.x / referenceResolution.x;
  const float byHeight = size.y / referenceResolution.y;
  switch (screenMatchMode) {
    // For 1600x600 against 800x600 the ratios are 2 and 1: Expand takes 1, a 1600x600 unit canvas
    // that holds the whole reference; Shrink takes 2, an 800x300 one that stays within it.
    case ScreenMatchMode::Expand: return std::min(byWidth, byHeight);
    case ScreenMatchMode::Shrink: return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Blending the logarithms keeps a half-way match symmetric between wide and tall screens.
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Ratios 2 and 0.5 matched half-way give 2^0 = 1, where a plain average would give 1.25.
  return std::exp2(std::log2(byWidth) * (1 - match) + std::log2(byHeight) * match);
}

void CanvasScaler::Apply() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas()) return;
  const Rect pixels = canvas->pixelRect();
  canvas->scaleFactor = ScaleFor(pixels.size(), Screen::dpi());
}

void CanvasScaler::OnEnable() {
  App::Current().Module<UiSystem>().AddScaler(*this);
  Apply();
  if (Canvas* canvas = GetComponent<Canvas>()) canvas->UpdateLayout();
}

void CanvasScaler::OnDisable() {
  App::Current().Module<UiSystem>().RemoveScaler(*this);
  if (Canvas* canvas = GetComponent<Canvas>()) canvas->scaleFactor = 1;
}

}  // namespace Stage
